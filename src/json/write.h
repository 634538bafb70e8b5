#pragma once
// Writing records as JSON: declared keys in declaration order, every key present, an absent
// optional as null, lists as arrays, nested records as objects, enumerations as their
// names, non-ASCII text as UTF-8.
//   json::write_record(record)           compact
//   json::write_record_indented(record)  one member per line, two-space indent, no final LF
//   json::write_list(records)            a compact array of records
//   json::append_record(out, record)     compact, appended to a reply being built

#include <string>
#include <vector>

#include "json/codec.h"

namespace brenvoly::json {

template <writable_record Record>
std::string write_record(const Record& record) {
  std::string out;
  out.reserve(128);
  codec<Record>::write(out, record);
  return out;
}

template <writable_record Record>
std::string write_record_indented(const Record& record) {
  std::string out;
  out.reserve(128);
  codec<Record>::write(out, record, line_per_member_layout);
  return out;
}

template <writable_record Record>
std::string write_list(const std::vector<Record>& records) {
  std::string out;
  out.reserve(128);
  codec<std::vector<Record>>::write(out, records);
  return out;
}

template <writable_record Record>
void append_record(std::string& out, const Record& record) {
  codec<Record>::write(out, record);
}

}  // namespace brenvoly::json
