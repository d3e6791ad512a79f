#pragma once

class QByteArray;
class QSaveFile;
class QString;

// Writes content to file, a QSaveFile open for writing, and commits it only when every byte
// has reached the new file on disk. QSaveFile::commit alone does not check the write of the
// last buffered block: on a full disk it would put a short file in place of the old one and
// report success. On any failure the new file is discarded, the old one stays as it was, and
// errorString (if given) receives the system's reason. Returns whether the file was replaced.
bool commitWholeFile(QSaveFile &file, const QByteArray &content, QString *errorString);
