#pragma once
// A certificate authority made up at test time, so TLS tests never depend on files or on the
// machine's trust store. Each authority has its own key and name.

#include <string>

namespace brenvoly {

struct TlsIdentity {
  std::string certificate_pem;
  std::string private_key_pem;
};

class TestCertificateAuthority {
 public:
  TestCertificateAuthority();

  const std::string& certificate_pem() const { return root_.certificate_pem; }

  // A server certificate for 127.0.0.1 and localhost, signed by this authority.
  TlsIdentity issue_server_identity() const;

 private:
  std::string name_;
  TlsIdentity root_;
};

}  // namespace brenvoly
