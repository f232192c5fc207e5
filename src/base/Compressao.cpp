/*
 * Packs and unpacks byte strings with zlib, entirely in memory. Compression makes one call into a
 * buffer sized beforehand; decompression cannot know its result size, so it grows the output block
 * by block and checks it against the limit. Both release the zlib state before they test the final
 * code.
 */
#include "base/Compressao.h"

#include <zlib.h>

namespace vantre {

std::string CompactarGZip(std::string_view dados) {
    z_stream z{};
    // 15 window bits + 16: the gzip wrapper.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw ECompressaoErro("Não foi possível compactar os dados.");
    // Sized to the worst case so that a single deflate with Z_FINISH can reach Z_STREAM_END.
    std::string saida(deflateBound(&z, uLong(dados.size())) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.data()));
    z.avail_in = uInt(dados.size());
    z.next_out = reinterpret_cast<Bytef*>(saida.data());
    z.avail_out = uInt(saida.size());
    const int rc = deflate(&z, Z_FINISH);
    const size_t tamanho = z.total_out;
    deflateEnd(&z);
    if (rc != Z_STREAM_END) throw ECompressaoErro("Não foi possível compactar os dados.");
    saida.resize(tamanho);
    return saida;
}

std::string DescompactarGZip(std::string_view dados, size_t limite) {
    z_stream z{};
    // 15 window bits + 32: gzip or zlib, told apart by the header.
    if (inflateInit2(&z, 15 + 32) != Z_OK) throw ECompressaoErro("Não foi possível descompactar os dados.");
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.data()));
    z.avail_in = uInt(dados.size());
    std::string saida;
    char bloco[16384];
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        z.next_out = reinterpret_cast<Bytef*>(bloco);
        z.avail_out = sizeof bloco;
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        saida.append(bloco, sizeof bloco - z.avail_out);
        // Checked after each block, so the output passes the limit by at most 16384 bytes before
        // it is refused.
        if (saida.size() > limite) {
            inflateEnd(&z);
            throw ECompressaoErro("Os dados descompactados passam do limite de " + std::to_string(limite) + " bytes.");
        }
        // With a full block the loop goes on even without input, as zlib may still hold output
        // that did not fit.
        if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0) break;  // the stream ended early
    }
    inflateEnd(&z);
    if (rc != Z_STREAM_END) throw ECompressaoErro("Os dados compactados estão danificados.");
    return saida;
}

}  // namespace vantre
