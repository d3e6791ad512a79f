#pragma once

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>

class QApplication;

// What every fuzz target shares: one offscreen QApplication for the whole
// process, made on first use, and the cutting of an input into messages.
namespace FuzzApplication {

// The process's application object (offscreen platform, made once).
QApplication &instance();

// Runs what a target's objects left for later: deferred deletes and posted
// events, so that nothing piles up from one input to the next.
void settle();

// The input as bytes (a deep copy; the fuzzer's buffer is not kept).
QByteArray bytes(const uint8_t *data, size_t size);

// Cuts bytes into messages, each a big-endian 16-bit length and that many
// bytes; a length past the end takes what is left. At most maxMessages.
QList<QByteArray> lengthPrefixedMessages(const QByteArray &bytes, int maxMessages);

} // namespace FuzzApplication
