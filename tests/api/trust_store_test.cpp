#include "api/trust_store.h"

#include <gtest/gtest.h>
#include <openssl/x509_vfy.h>

#include "support/test_certificate_authority.h"

namespace brenvoly {
namespace {

int anchors_in(const TrustStore& store) { return sk_X509_OBJECT_num(X509_STORE_get0_objects(store.get())); }

TEST(TrustStoreTest, SameAnchorsShareOneStoreAndOtherAnchorsGetTheirOwn) {
  const TestCertificateAuthority first;
  const TestCertificateAuthority second;
  const TrustStore built_in = shared_trust_store("");
  const TrustStore with_first = shared_trust_store(first.certificate_pem());
  ASSERT_TRUE(built_in);
  ASSERT_TRUE(with_first);
  EXPECT_EQ(shared_trust_store(first.certificate_pem()), with_first);
  EXPECT_EQ(anchors_in(with_first), anchors_in(built_in) + 1);

  const TrustStore with_second = shared_trust_store(second.certificate_pem());
  EXPECT_NE(with_second, with_first);
  EXPECT_EQ(anchors_in(with_second), anchors_in(built_in) + 1);
  // A store handed out earlier stays as it was for the clients holding it.
  EXPECT_EQ(anchors_in(with_first), anchors_in(built_in) + 1);
}

TEST(TrustStoreTest, TextThatHoldsNoCertificateAddsNoAnchor) {
  const TrustStore built_in = shared_trust_store("");
  EXPECT_EQ(anchors_in(shared_trust_store("-----BEGIN CERTIFICATE-----\nnot base64\n-----END CERTIFICATE-----\n")),
            anchors_in(built_in));
}

}  // namespace
}  // namespace brenvoly
