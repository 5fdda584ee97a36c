#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

typedef struct evp_pkey_st EVP_PKEY;

// An RSA key pair made for one test: the public key as the Base64 body the
// admin service hands out, and decryption of what was encrypted with it.
class TestKeyPair
{
public:
    explicit TestKeyPair(int bits = 2048);
    ~TestKeyPair();
    TestKeyPair(const TestKeyPair &) = delete;
    TestKeyPair &operator=(const TestKeyPair &) = delete;

    bool ok() const { return m_key != nullptr; }
    QString publicKeyBase64() const;
    // PKCS #1 v1.5 decryption of Base64 text; empty on failure.
    QByteArray decrypt(const QString &base64) const;

private:
    EVP_PKEY *m_key = nullptr;
};
