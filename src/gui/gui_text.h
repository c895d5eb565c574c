// User-visible texts of the window: every English text passes through the
// translation lookup (Qt's translator chain; with no catalogue installed the
// English text comes back unchanged), and the size formats use the same one.
#pragma once

#include <QCoreApplication>
#include <QString>
#include <string>

namespace plenova {

inline QString Tr(const char* english) {
    return QCoreApplication::translate("Plenova", english);
}

// The same as UTF-8, for the engine's texts composed of parts.
inline std::string TrUtf8(const char* english) {
    return Tr(english).toStdString();
}

inline QString TrText(const QString& english) {
    return QCoreApplication::translate("Plenova", english.toUtf8().constData());
}

// A caption's text without its closing ":" (the accessible name of the
// field it labels); a translation may lack the colon.
inline QString WithoutColon(const QString& caption) {
    return caption.endsWith(u':') ? caption.chopped(1) : caption;
}

// The application's name in captions and message boxes.
inline QString AppTitle() {
    return QStringLiteral("Plenova");
}

}  // namespace plenova
