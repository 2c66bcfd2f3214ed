// The Windows builds of brotli and libsodium, made from Debian's sources by the Linux build,
// checked where the program will use them: a stream the Linux encoder wrote decodes whole,
// and a detached Ed25519 signature verifies, and fails once a byte of the message changes.
#include <brotli/decode.h>
#include <gtest/gtest.h>
#include <sodium.h>

#include <array>
#include <cstdint>
#include <string>

namespace {

TEST(Tiers, BrotliDecodesTheLinuxEncodersStream) {
  // "Tout descendre — Tarvane " eight times, quality 11, written by Debian's libbrotlienc.
  const std::array<std::uint8_t, 44> comprime{
      0x1b, 0xd7, 0x00, 0xf8, 0x8d, 0xc4, 0x38, 0x16, 0x72, 0x68, 0xc2, 0x91, 0x2d, 0xa8, 0xc9,
      0x91, 0x9e, 0xc2, 0x83, 0x3c, 0xbc, 0xd6, 0xd6, 0xaa, 0x04, 0xa4, 0x14, 0x2f, 0x75, 0x14,
      0x2c, 0x15, 0x42, 0x82, 0xfa, 0x96, 0x09, 0xec, 0x9e, 0xb0, 0x90, 0xe7, 0x5d, 0x01};
  std::string attendu;
  for (int i = 0; i < 8; ++i) attendu += "Tout descendre \xe2\x80\x94 Tarvane ";

  std::string sortie(attendu.size(), '\0');
  size_t taille = sortie.size();
  ASSERT_EQ(BrotliDecoderDecompress(comprime.size(), comprime.data(), &taille,
                                    reinterpret_cast<std::uint8_t*>(sortie.data())),
            BROTLI_DECODER_RESULT_SUCCESS);
  EXPECT_EQ(taille, attendu.size());
  EXPECT_EQ(sortie, attendu);
}

TEST(Tiers, SodiumVerifiesAndRefusesEd25519Signatures) {
  ASSERT_GE(sodium_init(), 0);
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> publique{};
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secrete{};
  crypto_sign_keypair(publique.data(), secrete.data());

  std::string message = "tarvane 0.7.6";
  std::array<unsigned char, crypto_sign_BYTES> signature{};
  crypto_sign_detached(signature.data(), nullptr,
                       reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                       secrete.data());
  EXPECT_EQ(crypto_sign_verify_detached(signature.data(),
                                        reinterpret_cast<const unsigned char*>(message.data()),
                                        message.size(), publique.data()),
            0);
  message.back() = '7';
  EXPECT_NE(crypto_sign_verify_detached(signature.data(),
                                        reinterpret_cast<const unsigned char*>(message.data()),
                                        message.size(), publique.data()),
            0);
}

}  // namespace
