#include "api/trust_store.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509_vfy.h>

#include <mutex>
#include <string>
#include <vector>

#include "api/built_in_roots.h"
#include "api/trust_anchors.h"

namespace brenvoly {
namespace {

struct CertificateDeleter {
  void operator()(X509* certificate) const { X509_free(certificate); }
};
using Certificate = std::unique_ptr<X509, CertificateDeleter>;

// Every certificate of a PEM text; text between or after them is skipped, so an unreadable
// anchor only leaves that anchor out.
std::vector<Certificate> parse_certificates(std::string_view pem) {
  std::vector<Certificate> certificates;
  if (pem.empty()) return certificates;
  const std::unique_ptr<BIO, decltype(&BIO_free)> input(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())),
                                                         BIO_free);
  if (!input) return certificates;
  while (X509* certificate = PEM_read_bio_X509(input.get(), nullptr, nullptr, nullptr)) {
    certificates.emplace_back(certificate);
  }
  ERR_clear_error();  // the end of the text reads as an error
  return certificates;
}

const std::vector<Certificate>& built_in_certificates() {
  static const std::vector<Certificate> parsed = parse_certificates(built_in_root_certificates());
  return parsed;
}

TrustStore build_store(std::string_view extra_pem) {
  TrustStore store(X509_STORE_new(), X509_STORE_free);
  if (!store) return store;
  // As the transport sets on its own store: the anchors' own chain wins, and an anchor that
  // is an intermediate certificate is trusted as one.
  X509_STORE_set_flags(store.get(), X509_V_FLAG_TRUSTED_FIRST | X509_V_FLAG_PARTIAL_CHAIN);
  for (const Certificate& certificate : built_in_certificates()) X509_STORE_add_cert(store.get(), certificate.get());
  for (const Certificate& certificate : parse_certificates(extra_pem)) X509_STORE_add_cert(store.get(), certificate.get());
  ERR_clear_error();  // a duplicate anchor is refused and changes nothing
  return store;
}

}  // namespace

TrustStore shared_trust_store(std::string_view extra_pem) {
  static std::mutex mutex;
  static std::string last_extra;
  static TrustStore last_store;
  std::string extra = extra_anchors_pem(extra_pem);
  std::lock_guard lock(mutex);
  if (!last_store || extra != last_extra) {
    last_store = build_store(extra);
    last_extra = std::move(extra);
  }
  return last_store;
}

}  // namespace brenvoly
