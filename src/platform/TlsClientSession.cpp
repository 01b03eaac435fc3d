/*
 * Runs the client side of TLS with OpenSSL over a socket that the caller owns and has already
 * connected, moving bytes through a custom BIO built on send and recv. The constructor sets up the
 * context, the trust store, the BIO and the name or address to verify. Handshake is repeated until
 * it returns Done, and then Write and Read carry data. Each step returns WantRead or WantWrite
 * instead of blocking, and Impl::Next turns any other failure into a TlsError whose text names the
 * likely cause.
 */
#include "platform/TlsClientSession.h"

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>

namespace zrv {

namespace {

    // The socket's bytes go through send and recv of our own: OpenSSL's socket BIO writes with
    // write(), which raises SIGPIPE in the host process once the server has gone.
    int SocketOf(BIO* b) { return *static_cast<int*>(BIO_get_data(b)); }

    // Setting the retry flag on EAGAIN or EINTR makes SSL_get_error report WANT_WRITE rather than
    // a failure; other errors leave errno for Next to read.
    int BioWrite(BIO* b, const char* data, int size)
    {
        BIO_clear_retry_flags(b);
        const ssize_t n = ::send(SocketOf(b), data, static_cast<size_t>(size), MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            BIO_set_retry_write(b);
        return static_cast<int>(n);
    }

    int BioRead(BIO* b, char* into, int size)
    {
        BIO_clear_retry_flags(b);
        const ssize_t n = ::recv(SocketOf(b), into, static_cast<size_t>(size), 0);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            BIO_set_retry_read(b);
        return static_cast<int>(n);
    }

    // send writes straight to the socket, so a flush has nothing to do and reports success; every
    // other control request is answered as unsupported.
    long BioControl(BIO*, int command, long, void*) { return command == BIO_CTRL_FLUSH ? 1 : 0; }

    int BioCreate(BIO* b)
    {
        // The BIO counts as ready at once; the constructor attaches its socket pointer afterwards
        // with BIO_set_data.
        BIO_set_init(b, 1);
        return 1;
    }


    bool IsAddress(const std::string& host)
    {
        unsigned char buf[sizeof(in6_addr)];
        return ::inet_pton(AF_INET, host.c_str(), buf) == 1
            || ::inet_pton(AF_INET6, host.c_str(), buf) == 1;
    }

} // namespace

std::string OpenSslReason()
{
    std::string reason;
    // ERR_get_error yields the oldest entry first, so the loop empties the queue and keeps the
    // text of the newest one.
    while (const unsigned long code = ERR_get_error()) {
        char text[256];
        ERR_error_string_n(code, text, sizeof text);
        reason = text;
    }
    return reason;
}

struct TlsClientSession::Impl {
    // The BIO's data points at this field, so its address must stay fixed for the session's life;
    // Impl sits behind a unique_ptr and never moves.
    int fd = -1;
    std::string host;
    std::string caFile;
    SSL_CTX* context = nullptr;
    SSL* ssl = nullptr;
    BIO_METHOD* method = nullptr;

    ~Impl()
    {
        if (ssl)
            SSL_free(ssl); // frees the BIO too
        if (context)
            SSL_CTX_free(context);
        // The method is freed last because the BIO that SSL_free releases still refers to it.
        if (method)
            BIO_meth_free(method);
    }

    std::string Trusted() const
    {
        return caFile.empty() ? std::string("the system's trusted authorities")
                              : "the CA file " + caFile;
    }

    // Why the server's certificate was refused, as its user can mend it.
    std::string CertificateText(long result) const
    {
        const std::string detail = X509_verify_cert_error_string(result);
        switch (result) {
        case X509_V_ERR_HOSTNAME_MISMATCH:
        case X509_V_ERR_IP_ADDRESS_MISMATCH:
            return "the server's certificate is not made out for \"" + host
                + "\": connect by a name the certificate carries, or give the server a "
                  "certificate for this name";
        case X509_V_ERR_CERT_HAS_EXPIRED:
        case X509_V_ERR_CERT_NOT_YET_VALID:
            return "the server's certificate is not valid now (" + detail
                + "): check the computer's clock, or renew the certificate";
        case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
        case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        case X509_V_ERR_CERT_UNTRUSTED:
            return "the server's certificate is not trusted: it was not issued by an authority in "
                + Trusted() + " (" + detail
                + "); name the file of the authority that issued it as TLSCAFile in the client "
                  "profile";
        default:
            return "the server's certificate was refused: " + detail;
        }
    }

    // The step a failed OpenSSL call asks for, or the failure raised.
    Step Next(int rc, bool handshaking)
    {
        // errno is saved first because SSL_get_error and the error-queue calls below may overwrite
        // it.
        const int saved = errno;
        const int error = SSL_get_error(ssl, rc);
        if (error == SSL_ERROR_WANT_READ)
            return Step::WantRead;
        if (error == SSL_ERROR_WANT_WRITE)
            return Step::WantWrite;
        const std::string reason = OpenSslReason();
        if (handshaking) {
            // A refused certificate also ends the handshake with a generic error, so the verify
            // result is checked first to give the specific reason.
            const long verified = SSL_get_verify_result(ssl);
            if (verified != X509_V_OK)
                throw TlsError(CertificateText(verified));
            // These signs of a peer that answered in something other than TLS, or that hung up
            // mid-handshake, get advice about the server's TLS setting instead of a bare OpenSSL
            // text.
            if (reason.find("wrong version number") != std::string::npos
                || reason.find("packet length too long") != std::string::npos
                || reason.find("unexpected eof") != std::string::npos || error == SSL_ERROR_SYSCALL
                || error == SSL_ERROR_ZERO_RETURN)
                throw TlsError(
                    "the server ended the TLS handshake: it may not take TLS connections "
                    "(turn TLS off in the client profile, or start the server with a "
                    "certificate)"
                    + (reason.empty() ? std::string() : " [" + reason + "]"));
            throw TlsError("the TLS handshake failed: " + reason);
        }
        // ZERO_RETURN is an orderly TLS close, and a SYSCALL error with errno 0 is an end of
        // stream without one. Both count as the server closing.
        if (error == SSL_ERROR_ZERO_RETURN || reason.find("unexpected eof") != std::string::npos
            || (error == SSL_ERROR_SYSCALL && saved == 0))
            throw TlsError("the server closed the connection");
        if (error == SSL_ERROR_SYSCALL)
            throw TlsError(std::string("the connection broke: ") + std::strerror(saved));
        throw TlsError("the TLS session failed: " + reason);
    }
};

TlsClientSession::TlsClientSession(int fd, const std::string& host, const std::string& caFile)
    : impl_(std::make_unique<Impl>())
{
    Impl& d = *impl_;
    d.fd = fd;
    d.host = host;
    d.caFile = caFile;
    // The queue is emptied first, so a failure below reports only this session's reasons.
    ERR_clear_error();
    d.context = SSL_CTX_new(TLS_client_method());
    if (!d.context)
        throw TlsError("TLS is not available: " + OpenSslReason());
    SSL_CTX_set_min_proto_version(d.context, TLS1_2_VERSION);
    // With no callback, a failed verification aborts the handshake, and Next then explains it from
    // SSL_get_verify_result.
    SSL_CTX_set_verify(d.context, SSL_VERIFY_PEER, nullptr);
    if (caFile.empty() ? SSL_CTX_set_default_verify_paths(d.context) != 1
                       : SSL_CTX_load_verify_locations(d.context, caFile.c_str(), nullptr) != 1)
        throw TlsError("cannot read " + d.Trusted() + ": " + OpenSslReason());

    // If anything from here on throws, impl_ is already built, so Impl's destructor frees whatever
    // was created.
    d.ssl = SSL_new(d.context);
    d.method = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "zrv socket");
    if (!d.ssl || !d.method)
        throw TlsError("TLS is not available: " + OpenSslReason());
    BIO_meth_set_write(d.method, BioWrite);
    BIO_meth_set_read(d.method, BioRead);
    BIO_meth_set_ctrl(d.method, BioControl);
    BIO_meth_set_create(d.method, BioCreate);
    BIO* bio = BIO_new(d.method);
    if (!bio)
        throw TlsError("TLS is not available: " + OpenSslReason());
    BIO_set_data(bio, &d.fd);
    SSL_set_bio(d.ssl, bio, bio);
    // Lets SSL_write_ex succeed after sending only part of the buffer and report that part in
    // moved, so a large write need not be retried with the same arguments.
    SSL_set_mode(d.ssl, SSL_MODE_ENABLE_PARTIAL_WRITE);
    X509_VERIFY_PARAM* check = SSL_get0_param(d.ssl);
    // An address literal is matched against the certificate's IP entries and is sent without SNI,
    // which takes only host names. A name is sent as SNI and matched with wildcards allowed only
    // as a whole label.
    if (IsAddress(host)) {
        X509_VERIFY_PARAM_set1_ip_asc(check, host.c_str());
    } else {
        SSL_set_tlsext_host_name(d.ssl, host.c_str());
        X509_VERIFY_PARAM_set_hostflags(check, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        SSL_set1_host(d.ssl, host.c_str());
    }
}

TlsClientSession::~TlsClientSession() = default;

TlsClientSession::Step TlsClientSession::Handshake()
{
    ERR_clear_error();
    const int rc = SSL_connect(impl_->ssl);
    return rc == 1 ? Step::Done : impl_->Next(rc, true);
}

TlsClientSession::Step TlsClientSession::Write(const char* bytes, size_t size, size_t& moved)
{
    ERR_clear_error();
    const int rc = SSL_write_ex(impl_->ssl, bytes, size, &moved);
    if (rc == 1)
        return Step::Done;
    // moved is reset so that a caller never acts on a count from a step that did not finish.
    moved = 0;
    return impl_->Next(rc, false);
}

TlsClientSession::Step TlsClientSession::Read(char* into, size_t size, size_t& moved)
{
    ERR_clear_error();
    const int rc = SSL_read_ex(impl_->ssl, into, size, &moved);
    if (rc == 1)
        return Step::Done;
    // The same reset as in Write; a closed session raises from Next instead of returning zero
    // bytes.
    moved = 0;
    return impl_->Next(rc, false);
}

std::string TlsClientSession::Version() const { return SSL_get_version(impl_->ssl); }

} // namespace zrv
