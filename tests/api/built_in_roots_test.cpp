#include "api/built_in_roots.h"

#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <memory>
#include <string>

namespace brenvoly {
namespace {

std::size_t occurrences(std::string_view text, std::string_view word) {
  std::size_t count = 0;
  for (auto at = text.find(word); at != std::string_view::npos; at = text.find(word, at + word.size())) ++count;
  return count;
}

// The generated bundle must hold whole certificates, every one a CA, none lost on the way.
TEST(BuiltInRoots, EveryEmbeddedBlockIsAnAuthorityCertificate) {
  const std::string_view pem = built_in_root_certificates();
  const std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())),
                                                      &BIO_free);
  std::size_t parsed = 0;
  while (X509* certificate = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
    EXPECT_NE(X509_check_ca(certificate), 0);
    X509_free(certificate);
    ++parsed;
  }
  EXPECT_GT(parsed, 0u);
  EXPECT_EQ(parsed, occurrences(pem, "-----BEGIN CERTIFICATE-----"));
}

}  // namespace
}  // namespace brenvoly
