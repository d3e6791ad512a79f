#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>

// The certificate and key of the TLS stand-in server (FakeRadarServer in its
// TLS mode): self-signed for 127.0.0.1, valid from 2000 to 2199. For tests
// only; no real server uses them.
namespace TestCertificate {

inline QSslCertificate certificate()
{
    static const QByteArray pem("-----BEGIN CERTIFICATE-----\n"
                                "MIIDDTCCAfWgAwIBAgIBATANBgkqhkiG9w0BAQsFADAUMRIwEAYDVQQDDAkxMjcu\n"
                                "MC4wLjEwIBcNMDAwMTAxMDAwMDAwWhgPMjE5OTEyMzEyMzU5NTlaMBQxEjAQBgNV\n"
                                "BAMMCTEyNy4wLjAuMTCCASIwDQYJKoZIhvcNAQEBBQADggEPADCCAQoCggEBALn5\n"
                                "Mk1Ndgv9JTHakU1SHTfvk87Bs101yYoVfqr0heS7XvpiM47t81m5SMjdvAdu3DLd\n"
                                "iw9LIU2bB9LWqCvnq+HVNMtBOP3w9wNgGBoG174yLeRfK+kgEVnslANIwZkTeNti\n"
                                "05Ji5DNbVLwWWrlQ38Ab5NNMytkComQC0rSkT98E3QselvL4keqFxgm9GTSF6O9k\n"
                                "jx7Ds9SOrWoao3N5Y9zg9ZQVTJ/O/jvXCmWPGqhLGK9mQ9549nhGTwdwSZS+tXU7\n"
                                "aCwwcmcF736K/lzLDaM4H9Kx2N4AYUl1NqCiJGvEftUdbQG3UI3wuIydLdkRyuxK\n"
                                "g468l4/8NNWwWZFBTyECAwEAAaNoMGYwDwYDVR0TAQH/BAUwAwEB/zAPBgNVHREE\n"
                                "CDAGhwR/AAABMA4GA1UdDwEB/wQEAwICpDATBgNVHSUEDDAKBggrBgEFBQcDATAd\n"
                                "BgNVHQ4EFgQU1qP3VlZ9zmLYnquCnXJ2vTvYJ5swDQYJKoZIhvcNAQELBQADggEB\n"
                                "AEUB39ZBRHRVQ8y9WE5s18smbygTNf1hmP/xO7Z180og3TSKLaF6xWbtji4BlPWk\n"
                                "StyPoWNFb5Mpv3lMModYh8CBeTd6TLQR9enVMSfYSB/8DbNGbufnDz14eJHEGY5q\n"
                                "6MjXggBInSqe6DfaE7a1rdddckxRsqjiXgJC5HrnNrLSv8B6oA3tuUZEQpo/NDDd\n"
                                "RcXd0hY/wiLJd/K8HDkfi/mqjuyXtH/SZF89W0KvCjscuv682qvy6dneyTHinQDJ\n"
                                "JiBhMYtiLXmLZeBS7cATlur25Vg/StpadZGtE3x5x1eAFMGo9hxJUFoO0prjVcVU\n"
                                "lQIuvcXX2LBzMSeUGO3Ymbo=\n"
                                "-----END CERTIFICATE-----\n");
    return QSslCertificate(pem, QSsl::Pem);
}

inline QSslKey privateKey()
{
    static const QByteArray pem("-----BEGIN PRIVATE KEY-----\n"
                                "MIIEvgIBADANBgkqhkiG9w0BAQEFAASCBKgwggSkAgEAAoIBAQC5+TJNTXYL/SUx\n"
                                "2pFNUh0375POwbNdNcmKFX6q9IXku176YjOO7fNZuUjI3bwHbtwy3YsPSyFNmwfS\n"
                                "1qgr56vh1TTLQTj98PcDYBgaBte+Mi3kXyvpIBFZ7JQDSMGZE3jbYtOSYuQzW1S8\n"
                                "Flq5UN/AG+TTTMrZAqJkAtK0pE/fBN0LHpby+JHqhcYJvRk0hejvZI8ew7PUjq1q\n"
                                "GqNzeWPc4PWUFUyfzv471wpljxqoSxivZkPeePZ4Rk8HcEmUvrV1O2gsMHJnBe9+\n"
                                "iv5cyw2jOB/SsdjeAGFJdTagoiRrxH7VHW0Bt1CN8LiMnS3ZEcrsSoOOvJeP/DTV\n"
                                "sFmRQU8hAgMBAAECggEAHiuXRYMzi25eAmB7Ahg4NULgr8Is3wpCz+v8yK8yqZDc\n"
                                "L7KOurlPqVatwCh4wJvzjSzzyl9d38Eu272HOtgywkhccDz8ifX1nM6SGmbRyUFK\n"
                                "wKnP7doN9pCy0nWTMso96Rl3SWBRtSMz8++MeFPueLQNw1nJ7rrGrYLnu/aMHpnc\n"
                                "RHJ7aOeno409XKHq0u78+M+ZAE09zkrIZb/B3fxy+9GC1ieu78vesH9RKLFsBrCm\n"
                                "qfJCxmZeM3srHVmepoaT/0IrqqB3pufH8Aw2RPq6P2bkZ/HrWdMcLLcfFl+TYGAr\n"
                                "DvPlq4r1bCbMbIS4eURf0r7KXw877rkQpLKXM+JeoQKBgQDv+CxTrn66vPeDaZdT\n"
                                "DcBsD62XxGsRzxuVhBObeGIlo1R89TpB3o7ftIaM2B7PieLV36IiAVI4yJPGg1OJ\n"
                                "kx/DceRv4B60lH7pxwfGJmmrfH3DLY4UOkEyjDKs/Ldx7ghFvCsy6y4D3hA8OHaV\n"
                                "/J5rVX3nid8t+tNHmiXAy6e/wwKBgQDGZZzu0NOXV25DKItNEMS4NSFx3ZEeLhRa\n"
                                "V3sAVIKDLbC3ngZCoQOrz5jgwTFiOzBFQNC7XvQpgyr1VliPdgii5VWNFODzxdPo\n"
                                "cRqqBpXL2gkN45dDrsN38P84OEVhyDI4WR2mKitGWg6CabKDGyFJ1/CzL5bW2c6Z\n"
                                "r89FNXpLSwKBgQDqLUJ8qzVq4Eueh2WwHCRij+40w+5Eo9rkTs6fkpwc5MXnZ5xh\n"
                                "eWHt9wqy2Zk/qOyfECz1iFqHpV1ohPH5uIRvw25MqubsDFnJo3v3p7bJLaTA2mzj\n"
                                "WnITdPNjEv+mA8c43kc92nm+Nm+bhPJcrfie///s+wO7qCGUp14eRd++5wKBgQC9\n"
                                "Y0iwzNX/la2jHHQFyCkR814O1URve+tf5jx7rzC7SoV0crxlJFFd1JmKi8G5lOja\n"
                                "Yyoeg2Eus5DxjFCT+kf6QFQvjivDaSiFrlqWzhx28ZdNE+JU8OKVf5ASudy5oCMY\n"
                                "mTFtarnOua86HO4Uq3RWinWyh45FYLwRB7wjxA4PCwKBgGuAVlHE27laXAMlqNQh\n"
                                "bwsQGI/Q58Iexnwoxpa+HOIE3PWLxtgwy+R1i0a0MalqeooC58f9pQKf2oOpahRU\n"
                                "QENOxViJoaK7VJfzghCSeZU54DGxfN5m8oW9BoD3WVFjOY0M5Z4d/67QjL0rD6cp\n"
                                "G5ELQA7vJC327smoVCMRpvHn\n"
                                "-----END PRIVATE KEY-----\n");
    return QSslKey(pem, QSsl::Rsa, QSsl::Pem);
}

// Lets every TLS socket made afterwards trust the certificate, as if the
// system did, until the returned configuration is made the default again.
inline QSslConfiguration trust()
{
    const QSslConfiguration previous = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = previous;
    QList<QSslCertificate> authorities = trusting.caCertificates();
    authorities.append(certificate());
    trusting.setCaCertificates(authorities);
    QSslConfiguration::setDefaultConfiguration(trusting);
    return previous;
}

} // namespace TestCertificate
