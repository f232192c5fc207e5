#pragma once
// What the point-of-sale program's fiscal reports read: the issued sale auxiliary documents
// (DAV), the identification of the program and of the company that wrote it, and its
// configuration parameters. The settings screen fills them from its database; the auxiliary
// encrypted file (AAC) holds an identification of its own. Plain records: no checks, no I/O.

#include <string>
#include <vector>

#include "base/DateTime.h"
#include "ecf/DAZaECFLista.h"

namespace vantre {

enum TDAZaECFTipoFuncionamento { tpfStandAlone, tpfEmRede, tpfParametrizavel };
enum TDAZaECFTipoDesenvolvimento { tpdComercializavel, tpdExclusivoProprio, tpdExclusivoTerceirizado };
enum TDAZaECFIntegracaoPAFECF { tpiRetaguarda, tpiPED, tpiAmbos, tpiNaoIntegra };

// One sale auxiliary document as listed in the issued-DAV report.
struct TDAZaECFDAV {
    std::string Numero;
    std::string Titulo;
    TDateTime DtEmissao;
    double Valor = 0;
    int COO_Dav = 0;
    int COO_Cupom = 0;
};

class TDAZaECFDAVs : public TDAZaECFLista<TDAZaECFDAV> {
public:
    using TDAZaECFLista::TDAZaECFLista;
    // By the day of issue, then by number (numbers of digits only compared as numbers); rows
    // equal on both keep their order.
    void Ordenar();
};

// A file of the program: its name (with or without folder) and the MD5 of its content.
struct TDAZaECFArquivo {
    std::string Nome;
    std::string MD5;
};

// A fiscal printer the program is authorised to work with.
struct TDAZaECFAutorizado {
    std::string NumeroSerie;
};

// The company that develops the program.
struct TDAZaECFEmpresa {
    std::string CNPJ, RazaoSocial, Endereco, Cidade, Uf, Cep, Telefone, Contato;
};

// The program and its configuration parameters: the requirement flags say which of the legal
// requirements the installation fulfils.
struct TDAZaECFInfoPaf {
    std::string Nome, Versao, Linguagem, SistemaOperacional, BancoDados;
    TDAZaECFArquivo PrincipalExe;
    TDAZaECFTipoFuncionamento TipoFuncionamento = tpfStandAlone;
    TDAZaECFTipoDesenvolvimento TipoDesenvolvimento = tpdComercializavel;
    TDAZaECFIntegracaoPAFECF IntegracaoPAFECF = tpiRetaguarda;
    std::string PerfilRequisitos;
    std::string UFContribuinte;

    bool RealizaPreVenda = false;
    bool RealizaDAVNaoFiscal = false;
    bool RealizaDAVECF = false;
    bool RealizaLancamentoMesa = false;
    bool DAVConfAnexoII = false;
    bool RealizaDAVOS = false;
    bool IndiceTecnicoProd = false;
    bool BarSimilarECFRestaurante = false;
    bool BarSimilarBalanca = false;
    bool UsaImpressoraNaoFiscal = false;
    bool DAVDiscrFormula = false;
    bool AcumulaVolumeDiario = false;
    bool ArmazenaEncerranteIniFinal = false;
    bool EmiteContrEncerrAposREDZLEIX = false;
    bool IntegradoComBombas = false;
    bool CriaAbastDivergEncerrante = false;
    bool ImpedeVendaVlrZero = false;
    bool CadastroPlacaBomba = false;
    bool EmitePED = false;
    bool TotalizaValoresLista = false;
    bool TransfPreVenda = false;
    bool TransfDAV = false;
    bool RecompoeGT = false;
    bool RecompoeNumSerie = false;
    bool MinasLegal = false;
    bool CupomMania = false;
    bool NotaLegalDF = false;
    bool ParaibaLegal = false;
    bool TrocoEmCartao = false;
};

// The identification of the program: its certification report, the developer, the program with
// its files, and the printers it may drive.
struct TDAZaECFIdentificacaoPAF {
    std::string NumeroLaudo;
    TDateTime DataLaudo;
    std::string VersaoER;
    TDAZaECFEmpresa Empresa;
    TDAZaECFInfoPaf Paf;
    std::vector<TDAZaECFArquivo> OutrosArquivos;
    TDAZaECFArquivo ArquivoListaAutenticados;
    std::vector<TDAZaECFAutorizado> ECFsAutorizados;
};

}  // namespace vantre
