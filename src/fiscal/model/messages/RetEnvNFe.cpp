/*
 * Reads the answer to a batch accepted for later processing: the reader is narrowed to retEnviNFe
 * and its fields are copied to the members, the receipt data to infRec.
 */
#include "fiscal/model/messages/RetEnvNFe.h"

namespace vantre {

bool TretEnvNFe::LerXml() {
    try {
        Leitor.NormalizarArquivo();
        Leitor.Grupo = Leitor.Arquivo;
        // Without a retEnviNFe the read ends here, before any result member is changed.
        if (Leitor.rExtrai(1, "retEnviNFe").empty()) return false;
        versao = Leitor.rAtributo("versao").AsString();
        bool ok = false;
        tpAmb = StrToTipoAmbiente(ok, Leitor.rCampo(tcStr, "tpAmb").AsString());
        verAplic = Leitor.rCampo(tcStr, "verAplic").AsString();
        cStat = Leitor.rCampo(tcInt, "cStat").AsInteger();
        xMotivo = Leitor.rCampo(tcStr, "xMotivo").AsString();
        cUF = Leitor.rCampo(tcInt, "cUF").AsInteger();
        infRec.nRec = Leitor.rCampo(tcStr, "nRec").AsString();
        infRec.dhRecbto = Leitor.rCampo(tcDatHor, "dhRecbto").AsDateTime();
        infRec.tMed = Leitor.rCampo(tcInt, "tMed").AsInteger();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace vantre
