//! \file The kit keeps its texts as Latin-1 bytes, and file names as the bytes of the file
//! system's encoding; Qt's widgets and painters take QString.
#ifndef ZOLT_KIT_QT_LATIN1_H
#define ZOLT_KIT_QT_LATIN1_H

#include <string>
#include <string_view>

#include <QByteArray>
#include <QFile>
#include <QString>

namespace zolt::kit {

// ---- Functions ---------------------------------------------------------------------------

inline QString Latin1ToQt(std::string_view s)
{
  return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

//! Characters beyond Latin-1 become '?'.
inline std::string QtToLatin1(const QString& s)
{
  const QByteArray bytes = s.toLatin1();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

//! A file name's bytes decoded for showing (UTF-8 file systems).
inline QString FileNameToQt(std::string_view s)
{
  return QFile::decodeName(QByteArray(s.data(), static_cast<qsizetype>(s.size())));
}

//! A file name typed or chosen, as the file system's bytes, without loss.
inline std::string QtToFileName(const QString& s)
{
  const QByteArray bytes = QFile::encodeName(s);
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace zolt::kit

#endif
