#pragma once

#include <QString>
#include <optional>

// An address "ftp://user:password@host:port/path" as karvo's commands take it.
// User and password are %-decoded; without them the login is anonymous. The
// path is taken from the login folder ("ftp://h/pub" is "pub"); "%2F" at its
// start makes it absolute ("ftp://h/%2Fsrv" is "/srv").
struct KarvoAddress {
    QString host;
    quint16 port = 21;
    QString user = QStringLiteral("anonymous");
    QString password = QStringLiteral("lurno");
    QString path;

    // Nothing, with the reason in `error`, when the text is not such an address.
    static std::optional<KarvoAddress> parse(const QString& text, QString& error);
};
