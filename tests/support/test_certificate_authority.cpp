#include "support/test_certificate_authority.h"

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace brenvoly {
namespace {

struct OpenSslDeleter {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
  void operator()(X509* certificate) const { X509_free(certificate); }
  void operator()(X509_EXTENSION* extension) const { X509_EXTENSION_free(extension); }
  void operator()(BIO* bio) const { BIO_free(bio); }
  void operator()(BIGNUM* number) const { BN_free(number); }
};
template <class T>
using OpenSslPtr = std::unique_ptr<T, OpenSslDeleter>;

void require(bool ok, const char* step) {
  if (!ok) throw std::runtime_error(std::string("test certificate authority: ") + step);
}

OpenSslPtr<EVP_PKEY> new_key() {
  OpenSslPtr<EVP_PKEY> key(EVP_EC_gen("P-256"));
  require(key != nullptr, "key generation");
  return key;
}

std::string to_pem(auto write) {
  OpenSslPtr<BIO> bio(BIO_new(BIO_s_mem()));
  require(bio != nullptr && write(bio.get()) == 1, "PEM encoding");
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio.get(), &data);
  return {data, static_cast<std::size_t>(size)};
}

OpenSslPtr<EVP_PKEY> read_key(const std::string& pem) {
  OpenSslPtr<BIO> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  OpenSslPtr<EVP_PKEY> key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
  require(key != nullptr, "reading the key");
  return key;
}

OpenSslPtr<X509> read_certificate(const std::string& pem) {
  OpenSslPtr<BIO> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  OpenSslPtr<X509> certificate(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
  require(certificate != nullptr, "reading the certificate");
  return certificate;
}

struct CertificateRequest {
  std::string common_name;
  EVP_PKEY* subject_key;
  X509* issuer;  // null for a self-signed root
  EVP_PKEY* issuer_key;
  std::vector<std::pair<int, const char*>> extensions;
};

OpenSslPtr<X509> make_certificate(const CertificateRequest& request) {
  OpenSslPtr<X509> certificate(X509_new());
  require(certificate != nullptr, "allocation");
  X509* x = certificate.get();
  unsigned char serial[16];
  require(RAND_bytes(serial, sizeof serial) == 1, "serial number");
  serial[0] &= 0x7f;  // positive
  const OpenSslPtr<BIGNUM> serial_number(BN_bin2bn(serial, sizeof serial, nullptr));
  require(serial_number != nullptr && BN_to_ASN1_INTEGER(serial_number.get(), X509_get_serialNumber(x)) != nullptr,
          "serial number");
  require(X509_set_version(x, X509_VERSION_3) == 1, "version");
  require(X509_gmtime_adj(X509_getm_notBefore(x), -3600) != nullptr, "validity");
  require(X509_gmtime_adj(X509_getm_notAfter(x), 7 * 24 * 3600) != nullptr, "validity");
  require(X509_set_pubkey(x, request.subject_key) == 1, "public key");
  X509_NAME* subject = X509_get_subject_name(x);
  require(
      X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8,
                                 reinterpret_cast<const unsigned char*>(request.common_name.c_str()), -1, -1, 0) == 1,
      "subject");
  X509* issuer = request.issuer != nullptr ? request.issuer : x;
  require(X509_set_issuer_name(x, X509_get_subject_name(issuer)) == 1, "issuer");

  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, issuer, x, nullptr, nullptr, 0);
  for (const auto& [nid, value] : request.extensions) {
    OpenSslPtr<X509_EXTENSION> extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value));
    require(extension != nullptr && X509_add_ext(x, extension.get(), -1) == 1, value);
  }
  require(X509_sign(x, request.issuer_key, EVP_sha256()) > 0, "signing");
  return certificate;
}

std::string certificate_to_pem(X509* certificate) {
  return to_pem([certificate](BIO* bio) { return PEM_write_bio_X509(bio, certificate); });
}

std::string key_to_pem(EVP_PKEY* key) {
  return to_pem([key](BIO* bio) { return PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr); });
}

std::string random_suffix() {
  unsigned char bytes[6];
  require(RAND_bytes(bytes, sizeof bytes) == 1, "random name");
  std::string hex;
  for (const unsigned char byte : bytes) {
    hex += "0123456789abcdef"[byte >> 4];
    hex += "0123456789abcdef"[byte & 0x0f];
  }
  return hex;
}

}  // namespace

TestCertificateAuthority::TestCertificateAuthority() : name_("Brenvoly Test Authority " + random_suffix()) {
  const OpenSslPtr<EVP_PKEY> key = new_key();
  const OpenSslPtr<X509> root = make_certificate({name_,
                                                  key.get(),
                                                  nullptr,
                                                  key.get(),
                                                  {{NID_basic_constraints, "critical,CA:TRUE"},
                                                   {NID_key_usage, "critical,keyCertSign,cRLSign"},
                                                   {NID_subject_key_identifier, "hash"}}});
  root_ = {certificate_to_pem(root.get()), key_to_pem(key.get())};
}

TlsIdentity TestCertificateAuthority::issue_server_identity() const {
  const OpenSslPtr<X509> root = read_certificate(root_.certificate_pem);
  const OpenSslPtr<EVP_PKEY> root_key = read_key(root_.private_key_pem);
  const OpenSslPtr<EVP_PKEY> key = new_key();
  const OpenSslPtr<X509> server = make_certificate({"127.0.0.1",
                                                    key.get(),
                                                    root.get(),
                                                    root_key.get(),
                                                    {{NID_basic_constraints, "critical,CA:FALSE"},
                                                     {NID_key_usage, "critical,digitalSignature"},
                                                     {NID_ext_key_usage, "serverAuth"},
                                                     {NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost"},
                                                     {NID_subject_key_identifier, "hash"},
                                                     {NID_authority_key_identifier, "keyid:always"}}});
  return {certificate_to_pem(server.get()), key_to_pem(key.get())};
}

}  // namespace brenvoly
