#include "remote_api/request_records.h"

#include "json/decode_text.h"
#include "json/write.h"

namespace brenvoly {

expected<RequestOut, std::string> parse_request_out(std::string_view body) {
  return json::decode_record<RequestOut>(body);
}

expected<std::vector<RequestOut>, std::string> parse_request_list(std::string_view body) {
  return json::decode_list<RequestOut>(body);
}

std::string reply_request_out(const RequestOut& request) { return json::write_record(request); }

std::string reply_request_list(const std::vector<RequestOut>& requests) { return json::write_list(requests); }

}  // namespace brenvoly
