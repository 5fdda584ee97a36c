/*
 * Encrypts a short text with an RSA public key through OpenSSL's EVP interface and returns it as
 * Base64. The unique_ptr deleters release the OpenSSL objects on each early return, and every
 * failure gives an empty string.
 */
#include "login/RsaEncryptor.h"

#include <QByteArray>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <memory>

namespace {
struct BioDeleter
{
    void operator()(BIO *bio) const { BIO_free_all(bio); }
};
struct KeyDeleter
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct ContextDeleter
{
    void operator()(EVP_PKEY_CTX *ctx) const { EVP_PKEY_CTX_free(ctx); }
};
} // namespace

QString RsaEncryptor::encrypt(const QString &publicKeyBase64, const QString &text)
{
    // The PEM reader needs the BEGIN and END lines on lines of their own, hence the line breaks
    // around the bare Base64 body.
    const QByteArray pem = QByteArrayLiteral("-----BEGIN PUBLIC KEY-----\n") + publicKeyBase64.toUtf8()
                           + QByteArrayLiteral("\n-----END PUBLIC KEY-----");
    // The BIO reads pem's memory without copying it, so pem must outlive bio.
    std::unique_ptr<BIO, BioDeleter> bio(BIO_new_mem_buf(pem.constData(), pem.size()));
    if (!bio)
        return QString();
    std::unique_ptr<EVP_PKEY, KeyDeleter> key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    if (!key || EVP_PKEY_base_id(key.get()) != EVP_PKEY_RSA)
        return QString();
    std::unique_ptr<EVP_PKEY_CTX, ContextDeleter> ctx(EVP_PKEY_CTX_new(key.get(), nullptr));
    if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) <= 0
        || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0)
        return QString();

    const QByteArray input = text.toUtf8();
    size_t outLength = 0;
    // With a null output this call only reports the room needed: 256 bytes for a 2048-bit key,
    // which become 344 Base64 characters.
    if (EVP_PKEY_encrypt(ctx.get(), nullptr, &outLength, reinterpret_cast<const unsigned char *>(input.constData()),
                         static_cast<size_t>(input.size()))
        <= 0)
        return QString();
    QByteArray output(static_cast<int>(outLength), '\0');
    if (EVP_PKEY_encrypt(ctx.get(), reinterpret_cast<unsigned char *>(output.data()), &outLength,
                         reinterpret_cast<const unsigned char *>(input.constData()), static_cast<size_t>(input.size()))
        <= 0)
        return QString();
    // The second call stored the length really written, which may be below the first estimate.
    output.truncate(static_cast<int>(outLength));
    return QString::fromLatin1(output.toBase64());
}
