# cmake -DROOTS_DIR=<folder of *.crt> -DOUTPUT=<file.cpp> -P EmbedRootCertificates.cmake
# Writes one C++ source holding every certificate of the folder as one PEM text.
file(GLOB root_files "${ROOTS_DIR}/*.crt")
list(SORT root_files)

set(bundle "")
set(count 0)
foreach(root_file IN LISTS root_files)
  file(READ "${root_file}" content)
  string(REGEX MATCHALL "-----BEGIN CERTIFICATE-----[^-]+-----END CERTIFICATE-----" blocks "${content}")
  foreach(block IN LISTS blocks)
    string(APPEND bundle "${block}\n")
    math(EXPR count "${count} + 1")
  endforeach()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "No PEM certificate found in ${ROOTS_DIR}")
endif()

file(WRITE "${OUTPUT}" "// Generated at build time from ${ROOTS_DIR} (${count} certificates); do not edit.
#include \"api/built_in_roots.h\"

namespace brenvoly {

std::string_view built_in_root_certificates() {
  static constexpr char pem[] = R\"pem(${bundle})pem\";
  return {pem, sizeof pem - 1};
}

}  // namespace brenvoly
")
