#pragma once
// gzip compression of bytes in memory (zlib), with a bound on what decompressing may produce.

#include <cstddef>
#include <string>
#include <string_view>

#include "base/Exception.h"

namespace vantre {

VANTRE_EXCEPTION(ECompressaoErro, Exception);

// The gzip form of `dados`.
std::string CompactarGZip(std::string_view dados);
// The bytes of a gzip (or zlib) stream; ECompressaoErro when it is damaged or would grow past
// `limite` bytes.
std::string DescompactarGZip(std::string_view dados, size_t limite = 10 * 1024 * 1024);

}  // namespace vantre
