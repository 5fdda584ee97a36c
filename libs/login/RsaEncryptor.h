#pragma once

#include <QString>

// RSA encryption with a public key given as the Base64 body of a PEM
// SubjectPublicKeyInfo, PKCS #1 v1.5 padding, result in standard Base64.
class RsaEncryptor
{
public:
    // Empty when the key cannot be read or the text does not fit the key.
    static QString encrypt(const QString &publicKeyBase64, const QString &text);
};
