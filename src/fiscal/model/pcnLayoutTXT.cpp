/*
 * Supplies the line templates of the NF-e text layout for a version, in the form that TGerador's
 * gtNivel and gtCampo search and fill. The 4.00 layout is a full table; the older ones are lists
 * of edits that replace or drop ranges of its rows. On first use LayoutTXTNFe has Montar apply
 * each list to a copy of the table, and Modelo turns the resulting rows into text. The edits
 * address rows by position, so the table and the edit lists must be changed together.
 */
#include "fiscal/model/pcnLayoutTXT.h"

#include <algorithm>
#include <iterator>
#include <map>

#include "base/Text.h"

namespace vantre {

namespace {

// One register: the group ID that brings it in, its name and its field tags, comma separated.
// Three registers have a fixed text instead of fields: kNotaFiscal ("|1"), kVersao (the version
// and the ID marker) and kSeparador (a lone "|").
struct Registro {
    // Upper-cased into the "<...>" marker. Rows may share it, in which case one group call brings
    // them all in, as C01 does with C, C02 and C02a.
    std::string_view Prefixo;
    // The first text of the finished line, once the marker has been cut off.
    std::string_view Nome;
    // The order here is the order of the positions in the finished line. Letter case does not
    // matter, as the template is put in upper case; an empty list gives a line with the name
    // alone.
    std::string_view Campos;
};

// The "#" keeps these three values apart from real field lists, none of which contains it. Modelo
// compares them by content.
constexpr std::string_view kNotaFiscal = "#NF";
constexpr std::string_view kVersao = "#A";
constexpr std::string_view kSeparador = "#|";

// Layout 4.00, rows R1 to R130.
const Registro k400[] = {
    {"B", "NOTA FISCAL", kNotaFiscal},
    {"B01", "A", kVersao},
    {"B01", "B",
     "cUF, cNF, NatOp, mod, serie, nNF, dhEmi, dhSaiEnt, tpNF, idDest, cMunFG, tpImp, tpEmis, CDV, tpAmb, finNFe, "
     "indFinal, indPres, procEmi, verProc, dhCont, xJust"},
    {"BA", "BA02", "refNFe"},
    {"BA03", "BA03", "cUF, AAMM, CNPJ, Mod, serie, nNF"},
    {"BA10", "BA10", "cUF, AAMM, IE, Mod, serie, nNF, refCTe"},
    {"BA13", "BA13", "CNPJ"},
    {"BA14", "BA14", "CPF"},
    {"BA20", "BA20", "mod, nECF, nCOO"},
    {"C01", "C", "XNome, XFant, IE, IEST, IM, CNAE, CRT"},  // R10
    {"C01", "C02", "CNPJ"},
    {"C01", "C02a", "CPF"},
    {"C05", "C05", "XLgr, Nro, xCpl, xBairro, CMun, XMun, UF, CEP, CPais, XPais, Fone"},
    {"D01", "D", "CNPJ, XOrgao, Matr, XAgente, Fone, UF, NDAR, DEmi, VDAR, RepEmi, DPag"},
    {"E01", "E", "XNome, indIEDest, IE, ISUF, IM, EMAIL"},
    {"E01", "E02", "CNPJ"},
    {"E01", "E03", "CPF"},
    {"E01", "E03a", "idEstrangeiro"},
    {"E05", "E05", "XLgr, Nro, XCpl, XBairro, CMun, XMun, UF, CEP, CPais, XPais, Fone"},
    {"F01", "F", "XLgr, Nro, XCpl, XBairro, CMun, XMun, UF, CEP, CPais, XPais, Fone, Email, IE"},  // R20
    {"F01", "F02", "CNPJ"},
    {"F01", "F02a", "CPF"},
    {"F01", "F02b", "XNome"},
    {"G01", "G", "XLgr, Nro, XCpl, XBairro, CMun, XMun, UF, CEP, CPais, XPais, Fone, Email, IE"},
    {"G01", "G02", "CNPJ"},
    {"G01", "G02a", "CPF"},
    {"G01", "G02b", "XNome"},
    {"G01", "GA02", "CNPJ"},
    {"G01", "GA03", "CPF"},
    {"H01", "H", "NItem, InfAdProd"},  // R30
    {"I01", "I",
     "CProd, CEAN, XProd, NCM, EXTIPI, CFOP, UCom, QCom, VUnCom, VProd, CEANTrib, UTrib, QTrib, VUnTrib, VFrete, VSeg, "
     "VDesc, VOutro, indTot, xPed, nItemPed, nFCI, indEscala, CNPJFab, cBenef"},
    {"I05A", "I05a", "NVE"},
    {"I05c", "I05c", "CEST"},
    {"I18", "I18",
     "NDI, DDI, XLocDesemb, UFDesemb, DDesemb, tpViaTransp, vAFRMM, tpIntermedio, CNPJ, UFTerceiro, CExportador"},
    {"I25", "I25", "NAdicao, NSeqAdic, CFabricante, VDescDI, nDraw"},
    {"I50", "I50", "nDraw"},
    {"I52", "I52", "nRE, chNFe, qExport"},
    {"I80", "I80", "nLote, qLote, dFab, dVal, cAgreg"},
    {"J01", "JA",
     "tpOp, chassi, cCor, xCor, pot, Cilin, pesoL, pesoB, NSerie, TpComb, NMotor, CMT, Dist, AnoMod, AnoFab, TpPint, "
     "TpVeic, EspVeic, VIN, CondVeic, CMod, cCorDENATRAN, lota, tpRest"},
    {"K01", "K", "cProdANVISA, xMotivoIsencao, vPMC"},  // R40
    {"L01", "L", "TpArma, NSerie, NCano, Descr"},
    {"LA", "LA", "cProdANP, descANP, pGLP, pGNn, pGNi, vPart, CODIF, qTemp, UFCons"},
    {"LA07", "LA07", "QBCProd, VAliqProd, VCIDE"},
    {"LA11", "LA11", "nBico, nBomba, nTanque, vEncIni, vEncFin"},
    {"LB", "LB", "nRECOPI"},
    {"M01", "M", "VTotTrib"},
    {"N01", "N", kSeparador},
    {"N02", "N02", "Orig, CST, ModBC, VBC, PICMS, VICMS, pFCP, vFCP"},
    {"N03", "N03",
     "Orig, CST, ModBC, VBC, PICMS, VICMS, vBCFCP, pFCP, vFCP, ModBCST, PMVAST, PRedBCST, VBCST, PICMSST, VICMSST, "
     "vBCFCPST, pFCPST, vFCPST"},
    {"N04", "N04", "Orig, CST, ModBC, PRedBC, VBC, PICMS, VICMS, vBCFCP, pFCP, vFCP, VICMSDeson, MotDesICMS"},  // R50
    {"N05", "N05",
     "Orig, CST, ModBCST, PMVAST, PRedBCST, VBCST, PICMSST, VICMSST, vBCFCPST, pFCPST, vFCPST, VICMSDeson, MotDesICMS"},
    {"N06", "N06", "Orig, CST, vICMSDeson, MotDesICMS"},
    {"N07", "N07", "Orig, CST, ModBC, PRedBC, VBC, PICMS, VICMSOp, PDif, VICMSDif, VICMS, vBCFCP, pFCP, vFCP"},
    {"N08", "N08",
     "Orig, CST, VBCSTRet, pST, vICMSSubstituto, vICMSSTRet, vBCFCPSTRet, pFCPSTRet, vFCPSTRet, pRedBCEfet, vBCEfet, "
     "pICMSEfet, vICMSEfet"},
    {"N09", "N09",
     "Orig, CST, ModBC, PRedBC, VBC, PICMS, VICMS, vBCFCP, pFCP, vFCP, ModBCST, PMVAST, PRedBCST, VBCST, PICMSST, "
     "VICMSST, vBCFCPST, pFCPST, vFCPST, VICMSDeson, MotDesICMS"},
    {"N10", "N10",
     "Orig, CST, ModBC, VBC, PRedBC, PICMS, VICMS, vBCFCP, pFCP, vFCP, ModBCST, PMVAST, PRedBCST, VBCST, PICMSST, "
     "VICMSST, vBCFCPST, pFCPST, vFCPST, VICMSDeson, MotDesICMS"},
    {"N10a", "N10a",
     "Orig, CST, ModBC, VBC, PRedBC, PICMS, VICMS, ModBCST, PMVAST, PRedBCST, VBCST, PICMSST, VICMSST, pBCOp, UFST"},
    {"N10b", "N10b",
     "Orig, CST, vBCSTRet, pST, vICMSSubstituto, vICMSSTRet, vBCFCPSTRet, pFCPSTRet, vFCPSTRet, vBCSTDest, "
     "vICMSSTDest, pRedBCEfet, vBCEfet, pICMSEfet, vICMSEfet"},
    {"N10c", "N10c", "Orig, CSOSN, pCredSN, vCredICMSSN"},
    {"N10d", "N10d", "Orig, CSOSN"},  // R60
    {"N10e", "N10e",
     "Orig, CSOSN, modBCST, pMVAST, pRedBCST, vBCST, pICMSST, vICMSST, vBCFCPST, pFCPST, vFCPST, pCredSN, vCredICMSSN"},
    {"N10f", "N10f", "Orig, CSOSN, modBCST, pMVAST, pRedBCST, vBCST, pICMSST, vICMSST, vBCFCPST, pFCPST, vFCPST"},
    {"N10g", "N10g",
     "Orig, CSOSN, vBCSTRet, pST, vICMSSubstituto, vICMSSTRet, vBCFCPSTRet, pFCPSTRet, vFCPSTRet, pRedBCEfet, vBCEfet, "
     "pICMSEfet, vICMSEfet"},
    {"N10h", "N10h",
     "Orig, CSOSN, modBC, vBC, pRedBC, pICMS, vICMS, modBCST, pMVAST, pRedBCST, vBCST, pICMSST, vICMSST, vBCFCPST, "
     "pFCPST, vFCPST, pCredSN, vCredICMSSN"},
    {"NA", "NA",
     "vBCUFDest, vBCFCPUFDest, pFCPUFDest, pICMSUFDest, pICMSInter, pICMSInterPart, vFCPUFDest, vICMSUFDest, "
     "vICMSUFRemet"},
    {"O01", "O", "CNPJProd, CSelo, QSelo, CEnq"},
    {"O07", "O07", "CST, VIPI"},
    {"O07", "O10", "VBC, PIPI, VIPI"},
    {"O07", "O11", "QUnid, VUnid, VIPI"},
    {"O08", "O08", "CST"},  // R70
    {"P01", "P", "VBC, VDespAdu, VII, VIOF"},
    {"Q01", "Q", ""},
    {"Q02", "Q02", "CST, VBC, PPIS, VPIS"},
    {"Q03", "Q03", "CST, QBCProd, VAliqProd, VPIS"},
    {"Q04", "Q04", "CST"},
    {"Q05", "Q05", "CST, VPIS"},
    {"Q05", "Q07", "VBC, PPIS, VPIS"},
    {"Q05", "Q10", "QBCProd, VAliqProd"},
    {"R01", "R", "VPIS"},
    {"R01", "R02", "VBC, PPIS, VPIS"},  // R80
    {"R01", "R04", "QBCProd, VAliqProd, VPIS"},
    {"S01", "S", ""},
    {"S02", "S02", "CST, VBC, PCOFINS, VCOFINS"},
    {"S03", "S03", "CST, QBCProd, VAliqProd, VCOFINS"},
    {"S04", "S04", "CST"},
    {"S05", "S05", "CST, VCOFINS"},
    {"S05", "S07", "VBC, PCOFINS"},
    {"S05", "S09", "QBCProd, VAliqProd"},
    {"T01", "T", "VCOFINS"},
    {"T01", "T02", "VBC, PCOFINS"},  // R90
    {"T01", "T04", "QBCProd, VAliqProd"},
    {"U01", "U",
     "VBC, VAliq, VISSQN, CMunFG, CListServ, VDeducao, VOutro, VDescIncond, VDescCond, VISSRet, IndISS, CServico, CMun, "
     "CPais, NProcesso, IndIncentivo"},
    {"U50", "UA", "PDevol"},
    {"U60", "UA3", "vIPIDevol"},
    {"W01", "W", ""},
    {"W02", "W02",
     "vBC, vICMS, vICMSDeson, vFCP, vBCST, vST, vFCPST, vFCPSTRet, vProd, vFrete, vSeg, vDesc, vII, vIPI, vIPIDevol, "
     "vPIS, vCOFINS, vOutro, vNF, vTotTrib"},
    {"W04c", "W04c", "vFCPUFDest"},
    {"W04e", "W04e", "vICMSUFDest"},
    {"W04g", "W04g", "vICMSUFRemet"},
    {"W17", "W17",
     "VServ, VBC, VISS, VPIS, VCOFINS, dCompet, vDeducao, vOutro, vDescIncond, vDescCond, vISSRet, cRegTrib"},  // R100
    {"W23", "W23", "VRetPIS, VRetCOFINS, VRetCSLL, VBCIRRF, VIRRF, VBCRetPrev, VRetPrev"},
    {"X01", "X", "ModFrete"},
    {"X03", "X03", "XNome, IE, XEnder, XMun, UF"},
    {"X03", "X04", "CNPJ"},
    {"X03", "X05", "CPF"},
    {"X11", "X11", "VServ, VBCRet, PICMSRet, VICMSRet, CFOP, CMunFG"},
    {"X18", "X18", "Placa, UF, RNTC"},
    {"X22", "X22", "Placa, UF, RNTC"},
    {"X25a", "X25a", "Vagao"},
    {"X25b", "X25b", "Balsa"},  // R110
    {"X26", "X26", "QVol, Esp, Marca, NVol, PesoL, PesoB"},
    {"X26", "X33", "NLacre"},
    {"Y01", "Y", ""},
    {"Y02", "Y02", "NFat, VOrig, VDesc, VLiq"},
    {"Y07", "Y07", "NDup, DVenc, VDup"},
    {"YA01", "YA", ""},
    {"YA01a", "YA01", "indPag, tPag, vPag"},
    {"YA04", "YA04", "CNPJ, tBand, cAut"},
    {"YA09", "YA09", "vTroco"},
    {"Z01", "Z", "InfAdFisco, InfCpl"},  // R120
    {"Z04", "Z04", "XCampo, XTexto"},
    {"Z07", "Z07", "XCampo, XTexto"},
    {"Z10", "Z10", "NProc, IndProc"},
    {"ZA", "ZA", "UFSaidaPais, XLocExporta, XLocDespacho"},
    {"ZB", "ZB", "XNEmp, XPed, XCont"},
    {"ZC", "ZB", "Safra, Ref, QTotMes, QTotAnt, QTotGer, VFor, VTotDed, VLiqFor"},  // "ZB" under ZC, as published
    {"ZC04", "ZC04", "Dia, Qtde"},
    {"ZC10", "ZC10", "XDed, VDed"},
    {"ZD01", "ZD01", "CNPJ, xContato, email, fone"},
    {"ZD07", "ZD07", "idCSRT, hashCSRT"},  // R130
};
// Guards the row numbers used by the edit lists. A row added or removed shifts all rows after it,
// so the De and Ate values beyond that point have to be renumbered in the three lists. Swapping
// two rows leaves the count at 130 and passes unnoticed here.
static_assert(std::size(k400) == 130);

// An edit of the 4.00 table: rows De..Ate (1-based, inclusive) replaced by Novos (none: left out).
struct Edicao {
    // Both count rows of the unedited 4.00 table, even when earlier edits in the same list change
    // the number of rows. The ranges in a list must rise and must not overlap, because Montar
    // works through them from the end.
    int De, Ate;
    // May hold fewer or more rows than the range it replaces; the rows behind it move accordingly.
    std::vector<Registro> Novos;
};

// Templates the older layouts share.
const Registro kNotaFiscalB01 = {"B01", "NOTA FISCAL", kNotaFiscal};
// Identical to row R2. The edits that use it replace a range covering R2, so the row has to be put
// back.
const Registro kA = {"B01", "A", kVersao};
const Registro kF = {"F01", "F", "XLgr, Nro, XCpl, XBairro, CMun, XMun, UF"};
// The G counterpart of kF, likewise not used by 1.10.
const Registro kG = {"G01", "G", "XLgr, Nro, XCpl, XBairro, CMun, XMun, UF"};
// The 4.00 row without its last three fields, indEscala, CNPJFab and cBenef. Layout 2.00 uses it
// as well as 3.10.
const Registro kI310 = {"I01", "I",
                        "CProd, CEAN, XProd, NCM, EXTIPI, CFOP, UCom, QCom, VUnCom, VProd, CEANTrib, UTrib, QTrib, "
                        "VUnTrib, VFrete, VSeg, VDesc, VOutro, indTot, xPed, nItemPed, nFCI"};
// The older layouts keep the lot fields here; in 4.00 they stand in the separate row I80 and K has
// other fields.
const Registro kK = {"K01", "K", "NLote, QLote, DFab, DVal, VPMC"};
// Has no fields and no separator, so the line reads "N", while the 4.00 row gives "N|".
const Registro kN = {"N01", "N", ""};
// Without the pFCP and vFCP that close the 4.00 row.
const Registro kN02 = {"N02", "N02", "Orig, CST, ModBC, VBC, PICMS, VICMS"};
// Twelve fields against eighteen in 4.00: the three FCP fields are missing after VICMS and again
// after VICMSST.
const Registro kN03 = {"N03", "N03", "Orig, CST, ModBC, VBC, PICMS, VICMS, ModBCST, PMVAST, PRedBCST, VBCST, PICMSST, VICMSST"};
// PRedBC stands before VBC here, unlike in kN10 below. Fields are positional, so the two lists
// must not be brought into the same order.
const Registro kN09 = {"N09", "N09",
                       "Orig, CST, ModBC, PRedBC, VBC, PICMS, VICMS, ModBCST, PMVAST, PRedBCST, VBCST, PICMSST, VICMSST"};
// Used by 1.10 alone. Layout 2.00 has its own N10 row with PRedBC ahead of VBC.
const Registro kN10 = {"N10", "N10",
                       "Orig, CST, ModBC, VBC, PRedBC, PICMS, VICMS, ModBCST, PMVAST, PRedBCST, VBCST, PICMSST, VICMSST"};
// Shared by 3.10 and 2.00, with six fields against fifteen in 4.00. Layout 1.10 drops the row.
const Registro kN10b = {"N10b", "N10b", "Orig, CST, vBCSTRet, vICMSSTRet, vBCSTDest, vICMSSTDest"};
// This row and the other CSOSN rows below serve 3.10 and 2.00; the 1.10 edit of rows 47 to 66
// leaves CSOSN out altogether.
const Registro kN10e = {"N10e", "N10e",
                        "Orig, CSOSN, modBCST, pMVAST, pRedBCST, vBCST, pICMSST, vICMSST, pCredSN, vCredICMSSN"};
const Registro kN10f = {"N10f", "N10f", "Orig, CSOSN, modBCST, pMVAST, pRedBCST, vBCST, pICMSST, vICMSST"};
// Like kN10e and kN10f, the 4.00 row without its FCP fields.
const Registro kN10h = {"N10h", "N10h",
                        "Orig, CSOSN, modBC, vBC, pRedBC, pICMS, vICMS, modBCST, pMVAST, pRedBCST, vBCST, pICMSST, "
                        "vICMSST, pCredSN, vCredICMSSN"};
// Begins with ClEnq, which the 4.00 row no longer has, so all the other fields sit one position
// further on.
const Registro kO = {"O01", "O", "ClEnq, CNPJProd, CSelo, QSelo, CEnq"};
const Registro kO10 = {"O07", "O10", "VBC, PIPI"};
const Registro kO11 = {"O07", "O11", "QUnid, VUnid"};
// VPIS is missing because row Q05, brought in by the same group ID, already carries it.
const Registro kQ07 = {"Q05", "Q07", "VBC, PPIS"};
// As with kQ07, VPIS is left to the R row of the same group. All three older layouts use this and
// kR04.
const Registro kR02 = {"R01", "R02", "VBC, PPIS"};
const Registro kR04 = {"R01", "R04", "QBCProd, VAliqProd"};
// Fifteen fields. Without the vICMSDeson and FCP totals the positions differ from 4.00 from the
// third field on.
const Registro kW02 = {"W02", "W02",
                       "VBC, VICMS, VBCST, VST, VProd, VFrete, VSeg, VDesc, VII, VIPI, VPIS, VCOFINS, VOutro, VNF, "
                       "VTotTrib"};
// The first five of the twelve fields in 4.00.
const Registro kW17 = {"W17", "W17", "VServ, VBC, VISS, VPIS, VCOFINS"};
// UF comes before XMun here, the reverse of 4.00.
const Registro kX03 = {"X03", "X03", "XNome, IE, XEnder, UF, XMun"};
// Brought in by its own group ID X33, where the 4.00 row comes along with X26. The ID that reaches
// gtNivel therefore has to follow the layout version.
const Registro kX33 = {"X33", "X33", "NLacre"};
// Other fields and another group ID than the 4.00 row: ZA01 instead of ZA.
const Registro kZA = {"ZA01", "ZA", "UFEmbarq, XLocEmbarq"};
// Same fields as in 4.00, but brought in by ZB01 instead of ZB.
const Registro kZB = {"ZB01", "ZB", "XNEmp, XPed, XCont"};
// Lacks the five fields that 4.00 puts between DDesemb and CExportador.
const Registro kI18 = {"I18", "I18", "NDI, DDI, XLocDesemb, UFDesemb, DDesemb, CExportador"};
// Lacks the final nDraw of 4.00.
const Registro kI25 = {"I25", "I25", "NAdicao, NSeqAdic, CFabricante, VDescDI"};
// Uses L00 because in 2.00 and 1.10 the ID L01 belongs to the row that starts with CProdANP. Under
// L01 both rows would be brought in together.
const Registro kL = {"L00", "L", "TpArma, NSerie, NCano, Descr"};
// The fields of the 4.00 row LA07 under the older ID and name.
const Registro kL105 = {"L105", "L105", "QBCProd, VAliqProd, VCIDE"};
// This row and kL114 have no counterpart in the 4.00 table.
const Registro kL109 = {"L109", "L109", "VBCICMS, VICMS, VBCICMSST, VICMSST"};
const Registro kL114 = {"L114", "L114", "VBCICMSSTDest, VICMSSTDest"};
const Registro kL117 = {"L117", "L117", "VBCICMSSTCons, VICMSSTCons, UFCons"};
// The plain field lists of 2.00 and 1.10. Layout 3.10 has its own N04, N05 and N07 rows with more
// fields, and takes N06 unchanged from 4.00.
const Registro kN04Antigo = {"N04", "N04", "Orig, CST, ModBC, PRedBC, VBC, PICMS, VICMS"};
const Registro kN05Antigo = {"N05", "N05", "Orig, CST, ModBCST, PMVAST, PRedBCST, VBCST, PICMSST, VICMSST"};
const Registro kN06Antigo = {"N06", "N06", "Orig, CST"};
// A single VICMS closes the row; VICMSOp, PDif and VICMSDif first appear in the 3.10 list.
const Registro kN07Antigo = {"N07", "N07", "Orig, CST, ModBC, PRedBC, VBC, PICMS, VICMS"};

// Turns the 130 rows of 4.00 into 118. Rows outside the ranges are shared, so a change to one of
// them in the 4.00 table reaches this layout too.
const std::vector<Edicao>& Edicoes310() {
    // An edit can shorten the table: {23, 24, {kG}} replaces F02b and G with the shorter G alone,
    // and {27, 27, {}} drops G02b. The second still says 27, its number in the unedited table.
    static const std::vector<Edicao> e = {
        {2, 3,
         {kA,
          {"B01", "B",
           "cUF, cNF, NatOp, indPag, mod, serie, nNF, dhEmi, dhSaiEnt, tpNF, idDest, cMunFG, tpImp, tpEmis, CDV, tpAmb, "
           "finNFe, indFinal, indPres, procEmi, verProc, dhCont, xJust"}}},
        {20, 20, {kF}},
        {23, 24, {kG}},
        {27, 27, {}},
        {31, 31, {kI310}},
        {38, 38, {}},
        {40, 40, {kK}},
        {42, 42, {{"LA", "LA", "CProdANP, PpMixGN, CODIF, QTemp, UFCons"}}},
        {44, 44, {}},
        {47, 51,
         {kN, kN02, kN03, {"N04", "N04", "Orig, CST, ModBC, PRedBC, VBC, PICMS, VICMS, VICMSDeson, MotDesICMS"},
          {"N05", "N05", "Orig, CST, ModBCST, PMVAST, PRedBCST, VBCST, PICMSST, VICMSST, VICMSDeson, MotDesICMS"}}},
        {53, 56,
         {{"N07", "N07", "Orig, CST, ModBC, PRedBC, VBC, PICMS, VICMSOp, PDif, VICMSDif, VICMS"},
          {"N08", "N08", "Orig, CST, VBCSTRet, VICMSSTRet"},
          {"N09", "N09",
           "Orig, CST, ModBC, PRedBC, VBC, PICMS, VICMS, ModBCST, PMVAST, PRedBCST, VBCST, PICMSST, VICMSST, "
           "VICMSDeson, MotDesICMS"},
          {"N10", "N10",
           "Orig, CST, ModBC, VBC, PRedBC, PICMS, VICMS, ModBCST, PMVAST, PRedBCST, VBCST, PICMSST, VICMSST, "
           "VICMSDeson, MotDesICMS"}}},
        {58, 58, {kN10b}},
        {61, 66,
         {kN10e, kN10f, {"N10g", "N10g", "Orig, CSOSN, vBCSTRet, vICMSSTRet"}, kN10h,
          {"NA", "NA",
           "vBCUFDest, pFCPUFDest, pICMSUFDest, pICMSInter, pICMSInterPart, vFCPUFDest, vICMSUFDest, vICMSUFRemet"},
          kO}},
        {80, 81, {kR02, kR04}},
        {93, 94, {{"UA", "UA", "ImpostoDevol, PDevol, IPI, VIPIDevol"}}},
        {96, 96,
         {{"W02", "W02",
           "vBC, vICMS, vICMSDeson, vBCST, vST, vProd, vFrete, vSeg, vDesc, vII, vIPI, vPIS, vCOFINS, vOutro, vNF, "
           "vTotTrib"}}},
        {108, 110, {{"X22", "X22", "Placa, UF, RNTC, Vagao, Balsa"}}},
        {116, 119, {{"YA", "YA", "TPag, VPag, Card, CNPJ, TBand, CAut"}}},
        {129, 130, {}},
    };
    return e;
}

// Leaves 105 rows. The first edit puts ten rows in place of nine: "NOTA FISCAL" moves from group
// ID B to B01, so it now arrives together with A and B, and the referenced documents take B12a to
// B20j instead of the BA IDs.
const std::vector<Edicao>& Edicoes200() {
    // Rows 31 to 45 are replaced as one block, because fifteen product rows become eleven with
    // other IDs; matching them one by one would not work.
    static const std::vector<Edicao> e = {
        {1, 9,
         {kNotaFiscalB01, kA,
          {"B01", "B",
           "cUF, cNF, NatOp, indPag, mod, serie, nNF, dEmi, dSaiEnt, hSaiEnt, tpNF, cMunFG, TpImp, TpEmis, CDV, TpAmb, "
           "FinNFe, ProcEmi, VerProc, dhCont, xJust"},
          {"B12a", "B13", "refNFe"},
          {"B14", "B14", "cUF, AAMM, CNPJ, Mod, serie, nNF"},
          {"B20a", "B20a", "cUF, AAMM, IE, Mod, serie, nNF"},
          {"B20d", "B20d", "CNPJ"},
          {"B20e", "B20e", "CPF"},
          {"B20i", "B20i", "refCTe"},
          {"B20j", "B20j", "mod, nECF, nCOO"}}},
        {15, 15, {{"E01", "E", "XNome, IE, ISUF, EMAIL"}}},
        {18, 18, {}},
        {20, 20, {kF}},
        {23, 24, {kG}},
        {27, 29, {}},
        {31, 45,
         {kI310, kI18, kI25,
          {"J01", "J",
           "tpOp, chassi, cCor, xCor, pot, Cilin, pesoL, pesoB, NSerie, TpComb, NMotor, CMT, Dist, AnoMod, AnoFab, "
           "TpPint, TpVeic, EspVeic, VIN, CondVeic, CMod, cCorDENATRAN, lota, tpRest"},
          kK, kL, {"L01", "L01", "CProdANP, CODIF, QTemp, UFCons"}, kL105, kL109, kL114, kL117}},
        {47, 58,
         {kN, kN02, kN03, kN04Antigo, kN05Antigo, kN06Antigo, kN07Antigo, {"N08", "N08", "Orig, CST, VBCSTRet, VICMSSTRet"},
          kN09, {"N10", "N10", "Orig, CST, ModBC, PRedBC, VBC, PICMS, VICMS, ModBCST, PMVAST, PRedBCST, VBCST, PICMSST, VICMSST"},
          {"N10a", "N10a",
           "Orig, CST, ModBC, PRedBC, VBC, PICMS, VICMS, ModBCST, PMVAST, PRedBCST, VBCST, PICMSST, VICMSST, pBCOp, UFST"},
          kN10b}},
        {61, 66,
         {kN10e, kN10f, {"N10g", "N10g", "Orig, CSOSN, modBCST, vBCSTRet, vICMSSTRet"}, kN10h, kO}},
        {68, 69, {kO10, kO11}},
        {77, 77, {kQ07}},
        {80, 81, {kR02, kR04}},
        {92, 94, {{"U01", "U", "VBC, VAliq, VISSQN, CMunFG, CListServ, CSitTrib"}}},
        {96, 100, {kW02, kW17}},
        {103, 103, {kX03}},
        {109, 110, {}},
        {112, 112, {kX33}},
        {116, 119, {}},
        {124, 130, {kZA, kZB}},
    };
    return e;
}

// Leaves 87 rows, the fewest of the four layouts. The range 47 to 66 shrinks from twenty rows to
// eleven.
const std::vector<Edicao>& Edicoes110() {
    // Rows 20 to 29 collapse into two: CNPJ becomes the first field of F and G, so the separate
    // CNPJ, CPF and name rows go away.
    static const std::vector<Edicao> e = {
        {1, 10,
         {kNotaFiscalB01, kA,
          {"B01", "B",
           "cUF, cNF, NatOp, indPag, mod, serie, nNF, dEmi, dSaiEnt, tpNF, cMunFG, TpImp, TpEmis, CDV, TpAmb, FinNFe, "
           "ProcEmi, VerProc"},
          {"B12a", "B13", "refNFe"},
          {"B14", "B14", "cUF, AAMM, CNPJ, Mod, serie, nNF"},
          {"C01", "C", "XNome, XFant, IE, IEST, IM, CNAE"}}},
        {15, 15, {{"E01", "E", "XNome, IE, ISUF"}}},
        {18, 18, {}},
        {20, 29,
         {{"F01", "F", "CNPJ, XLgr, Nro, XCpl, XBairro, CMun, XMun, UF"},
          {"G01", "G", "CNPJ, XLgr, Nro, XCpl, XBairro, CMun, XMun, UF"}}},
        {31, 45,
         {{"I01", "I",
           "CProd, CEAN, XProd, NCM, EXTIPI, Genero, CFOP, UCom, QCom, VUnCom, VProd, CEANTrib, UTrib, QTrib, VUnTrib, "
           "VFrete, VSeg, VDesc"},
          kI18, kI25,
          {"J01", "J",
           "TpOp, Chassi, CCor, XCor, Pot, CM3, PesoL, PesoB, NSerie, TpComb, NMotor, CMKG, Dist, RENAVAM, AnoMod, "
           "AnoFab, TpPint, TpVeic, EspVeic, VIN, CondVeic, CMod"},
          kK, kL, {"L01", "L01", "CProdANP, CODIF, QTemp"}, kL105, kL109, kL114, kL117}},
        {47, 66,
         {kN, kN02, kN03, kN04Antigo, kN05Antigo, kN06Antigo, kN07Antigo, {"N08", "N08", "Orig, CST, VBCST, VICMSST"},
          kN09, kN10, kO}},
        {68, 69, {kO10, kO11}},
        {77, 77, {kQ07}},
        {80, 81, {kR02, kR04}},
        {92, 94, {{"U01", "U", "VBC, VAliq, VISSQN, CMunFG, CListServ"}}},
        {96, 100, {kW02, kW17}},
        {103, 103, {kX03}},
        {109, 110, {}},
        {112, 112, {kX33}},
        {116, 119, {}},
        {122, 122, {}},
        {124, 130, {kZA, kZB}},
    };
    return e;
}

// Gives one row as template text. {"C01", "C02a", "CPF"} becomes "<C01>", five blanks, then
// "C02A|CPF¨".
std::string Modelo(const Registro& r, std::string_view versao) {
    std::string t = "<" + std::string(r.Prefixo) + ">";
    // The name starts in column 11: "<B01>" has five characters and gets five blanks. A marker of
    // ten or more would still get one. gtAjustarRegistros trims the blanks away again.
    t.append(t.size() < 10 ? 10 - t.size() : 1, ' ');
    t += r.Nome;
    if (r.Campos == kNotaFiscal) {
        t += "|1";
    } else if (r.Campos == kVersao) {
        // "^ID^" stands for the document's ID, which gtAjustarRegistros puts in at the end.
        // Neither part is a slot, so the line is never taken for an unfilled register.
        t += "|" + std::string(versao) + "|^ID^";
    } else if (r.Campos == kSeparador) {
        t += "|";
    } else {
        std::string_view campos = r.Campos;
        while (!campos.empty()) {
            const size_t virgula = std::min(campos.find(','), campos.size());
            // The bar, the name and the closing mark must match what gtCampo searches for; the
            // mark has to stay the same character as kMarcaCampo in the generator. Trim removes
            // the blank that follows each comma in the table.
            t += "|" + Trim(campos.substr(0, virgula)) + "\u00A8";
            // The last field has no comma behind it, so the step is capped to avoid going past the
            // end.
            campos.remove_prefix(std::min(virgula + 1, campos.size()));
        }
    }
    // gtNivel and gtCampo search with upper-case IDs and tags, so a template left as "I05c" or
    // "cUF" would never be found.
    return UpperCase(t);
}

// A null edicoes leaves the 4.00 table as it stands.
std::vector<std::string> Montar(std::string_view versao, const std::vector<Edicao>* edicoes) {
    // Edits work on a copy, since the other versions start from the same table. The copied rows
    // are views of string literals, which live as long as the program.
    std::vector<Registro> linhas(std::begin(k400), std::end(k400));
    if (edicoes) {
        // From the last edit back, so the row numbers of the earlier ones still hold.
        for (auto e = edicoes->rbegin(); e != edicoes->rend(); ++e) {
            // De is 1-based, hence the -1; Ate needs none, because erase stops before its second
            // iterator. For {23, 24} this removes indexes 22 and 23.
            linhas.erase(linhas.begin() + (e->De - 1), linhas.begin() + e->Ate);
            // Inserts at the gap just made. With an empty Novos nothing is added and the rows stay
            // dropped.
            linhas.insert(linhas.begin() + (e->De - 1), e->Novos.begin(), e->Novos.end());
        }
    }
    std::vector<std::string> r;
    r.reserve(linhas.size());
    // Rendered after the edits, so rows kept from 4.00 also go through Modelo with the older
    // version; only row A prints it.
    for (const Registro& l : linhas) r.push_back(Modelo(l, versao));
    return r;
}

}  // namespace

// The version must match exactly: "4.00" is found, "4.0" is not. The returned reference stays
// valid for the whole run, so callers may keep it.
const std::vector<std::string>& LayoutTXTNFe(std::string_view versao) {
    // All four tables are built on the first call, and C++ makes that initialization thread-safe.
    // std::less<> lets find take the string_view without building a std::string.
    static const std::map<std::string, std::vector<std::string>, std::less<>> tabelas = {
        {"4.00", Montar("4.00", nullptr)},
        {"3.10", Montar("3.10", &Edicoes310())},
        {"2.00", Montar("2.00", &Edicoes200())},
        {"1.10", Montar("1.10", &Edicoes110())},
    };
    // Gives an unknown version something lasting to refer to; a temporary vector would be gone on
    // return.
    static const std::vector<std::string> nenhuma;
    const auto it = tabelas.find(versao);
    // An empty list, once used as LayoutArquivoTXT, makes gtNivel and gtCampo do nothing, so an
    // unknown version yields no TXT text instead of an error.
    return it == tabelas.end() ? nenhuma : it->second;
}

}  // namespace vantre
