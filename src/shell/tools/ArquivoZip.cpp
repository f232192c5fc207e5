/*
 * Packs files into a zip through libzip and lists the files of a folder in the form the packer
 * takes. The archive is built under a temporary name and renamed over the target as the last step,
 * so each earlier failure only has to remove the temporary file.
 */
#include "shell/tools/ArquivoZip.h"

#include <zip.h>

#include <algorithm>
#include <filesystem>

#include "base/FileUtils.h"
#include "base/Exception.h"
#include "base/Text.h"

namespace vantre {

namespace fs = std::filesystem;

namespace {

// The message belongs to the zip_error_t, so it is copied into a string before zip_error_fini
// releases it.
std::string ErroZip(int codigo) {
    zip_error_t e;
    zip_error_init_with_code(&e, codigo);
    std::string texto = zip_error_strerror(&e);
    zip_error_fini(&e);
    return texto;
}

}  // namespace

void GravaArquivoZip(const std::string& arquivo, const std::vector<ArquivoZip>& arquivos, int nivel) {
    const std::string temporario = arquivo + ".tmp";
    std::error_code ec;
    fs::remove(temporario, ec);
    int erro = 0;
    zip_t* zip = zip_open(temporario.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    if (!zip) throw EInOutError("Erro ao criar " + arquivo + ": " + ErroZip(erro));
    for (const ArquivoZip& a : arquivos) {
        // This only registers the file: libzip reads the contents during zip_close, so the files
        // must stay in place until then.
        zip_source_t* fonte = zip_source_file(zip, a.caminho.c_str(), 0, 0);
        const zip_int64_t indice =
            fonte ? zip_file_add(zip, a.nome.c_str(), fonte, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
        if (indice < 0 || zip_set_file_compression(zip, zip_uint64_t(indice), ZIP_CM_DEFLATE, zip_uint32_t(nivel)) != 0) {
            const std::string texto = zip_strerror(zip);
            // A source accepted by zip_file_add belongs to the archive and is freed with it. Only
            // one that was refused is freed here.
            if (fonte && indice < 0) zip_source_free(fonte);
            zip_discard(zip);
            fs::remove(temporario, ec);
            throw EInOutError("Erro ao compactar " + a.caminho + ": " + texto);
        }
    }
    if (zip_close(zip) != 0) {
        const std::string texto = zip_strerror(zip);
        // A failed zip_close leaves the archive open, so it still has to be discarded. Its message
        // is copied first, because it goes away with the archive.
        zip_discard(zip);
        fs::remove(temporario, ec);
        throw EInOutError("Erro ao gravar " + arquivo + ": " + texto);
    }
    // An archive of no file is not written by libzip: an empty one is made by hand.
    if (!fs::exists(temporario, ec)) {
        static const char vazio[22] = {'P', 'K', 5, 6};
        WriteFileAtomically(temporario, std::string_view(vazio, sizeof vazio));
    }
    fs::rename(temporario, arquivo, ec);
    if (ec) {
        fs::remove(temporario, ec);
        throw EInOutError("Erro ao gravar " + arquivo + ": " + ec.message());
    }
}

std::vector<ArquivoZip> ArquivosDaPasta(const std::string& pasta, const std::string& extensao) {
    std::vector<ArquivoZip> lista;
    std::error_code ec;
    // With the error code given, a folder that cannot be opened yields an empty list instead of an
    // exception.
    for (fs::directory_iterator it(pasta, ec), fim; !ec && it != fim; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string nome = it->path().filename().string();
        if (!SameText(it->path().extension().string(), extensao)) continue;
        lista.push_back({it->path().string(), nome});
    }
    // Directory order is unspecified; sorting makes the order of the entries repeatable.
    std::sort(lista.begin(), lista.end(), [](const ArquivoZip& a, const ArquivoZip& b) { return a.nome < b.nome; });
    return lista;
}

}  // namespace vantre
