/*
 * Holds one OpenSSL RSA key for a test, gives out its public half as PEM text stripped to the
 * Base64 body, and opens Base64 ciphertext with the private half.
 */
#include "TestKeyPair.h"

#include <QStringList>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

// EVP_RSA_gen returns null when it fails, so ask ok() before using the key.
TestKeyPair::TestKeyPair(int bits)
    : m_key(EVP_RSA_gen(static_cast<unsigned int>(bits)))
{
}

TestKeyPair::~TestKeyPair()
{
    EVP_PKEY_free(m_key);
}

QString TestKeyPair::publicKeyBase64() const
{
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(bio, m_key);
    char *data = nullptr;
    // data points into the BIO's own buffer, so the text is copied into pem before the BIO is
    // freed.
    const long size = BIO_get_mem_data(bio, &data);
    const QString pem = QString::fromLatin1(data, static_cast<int>(size));
    BIO_free_all(bio);
    QString body;
    for (const QString &line : pem.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!line.startsWith(QLatin1String("-----")))
            body += line.trimmed();
    }
    return body;
}

QByteArray TestKeyPair::decrypt(const QString &base64) const
{
    const QByteArray input = QByteArray::fromBase64(base64.toLatin1());
    EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new(m_key, nullptr);
    QByteArray out;
    size_t length = 0;
    if (ctx && EVP_PKEY_decrypt_init(ctx) > 0 && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) > 0
        && EVP_PKEY_decrypt(ctx, nullptr, &length, reinterpret_cast<const unsigned char *>(input.constData()),
                            static_cast<size_t>(input.size()))
               > 0) {
        // The first call, with a null buffer, only reports the largest possible size, 256 bytes
        // for a 2048-bit key. The second sets length to the real plaintext size, hence the
        // truncate.
        out.resize(static_cast<int>(length));
        if (EVP_PKEY_decrypt(ctx, reinterpret_cast<unsigned char *>(out.data()), &length,
                             reinterpret_cast<const unsigned char *>(input.constData()),
                             static_cast<size_t>(input.size()))
            > 0)
            out.truncate(static_cast<int>(length));
        else
            out.clear();
    }
    EVP_PKEY_CTX_free(ctx);
    return out;
}
