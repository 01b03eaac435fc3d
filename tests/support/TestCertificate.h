/*
 * Makes a self-signed P-256 certificate and its key with OpenSSL and writes both as PEM files
 * named after `name` in `folder`. Make fills in and signs the certificate, then hands each PEM
 * writer to Write. Because the certificate is its own issuer and is marked as a CA, its one file
 * serves both as the server's certificate and as its clients' CA file.
 */
#pragma once
// A self-signed certificate and its key, made at run time (OpenSSL), as PEM files for a server
// and the CA file of its clients. Each call makes a new key, so two certificates never trust
// each other.

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace zrv::test {

struct TestCertificate {
    std::string certFile;
    std::string keyFile;

    // `altNames` in the form of the subjectAltName extension ("DNS:localhost,IP:127.0.0.1").
    static TestCertificate Make(const std::string& folder, const std::string& name,
        const std::string& altNames = "DNS:localhost,IP:127.0.0.1")
    {
        TestCertificate made { folder + "/" + name + ".crt", folder + "/" + name + ".key" };
        std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
        std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
        if (!key || !cert)
            throw std::runtime_error("cannot make a test certificate");
        X509* x = cert.get();
        // Version value 2 means X.509 v3, which the extensions added below need.
        X509_set_version(x, 2);
        // A static counter gives each certificate made in the program its own serial number,
        // starting at 1.
        static long serial = 1;
        ASN1_INTEGER_set(X509_get_serialNumber(x), serial++);
        // The certificate is valid from one hour before signing until one day after it.
        X509_gmtime_adj(X509_getm_notBefore(x), -3600);
        X509_gmtime_adj(X509_getm_notAfter(x), 24 * 3600);
        X509_set_pubkey(x, key.get());
        X509_NAME* subject = X509_get_subject_name(x);
        X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC,
            reinterpret_cast<const unsigned char*>(name.c_str()), -1, -1, 0);
        // Issuer equals subject, so with CA:TRUE the certificate can verify itself.
        X509_set_issuer_name(x, subject);
        X509V3_CTX ctx;
        // Both the issuer and the subject are x, so the extensions are built for a self-signed
        // certificate.
        X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
        for (const auto& [nid, value] : { std::pair { NID_basic_constraints, "critical,CA:TRUE" },
                 std::pair { NID_subject_alt_name, altNames.c_str() } }) {
            X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
            if (!ext)
                throw std::runtime_error("bad certificate extension " + std::string(value));
            X509_add_ext(x, ext, -1);
            X509_EXTENSION_free(ext);
        }
        if (X509_sign(x, key.get(), EVP_sha256()) == 0)
            throw std::runtime_error("cannot sign a test certificate");
        Write(made.certFile, [&](FILE* f) { return PEM_write_X509(f, x); });
        Write(made.keyFile, [&](FILE* f) {
            return PEM_write_PrivateKey(f, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
        });
        return made;
    }

private:
    template <typename Writer> static void Write(const std::string& path, Writer write)
    {
        std::unique_ptr<FILE, decltype(&std::fclose)> f(std::fopen(path.c_str(), "w"), std::fclose);
        // PEM writers return 1 on success. Any other result, or a file that did not open, throws
        // with the path.
        if (!f || write(f.get()) != 1)
            throw std::runtime_error("cannot write " + path);
    }
};

} // namespace zrv::test
