/*
 * Gives the PayGo Web classes one shared set of typed constants, so that code can switch on names
 * while the library exchanges bare numbers. In the capture step a request is dispatched by its
 * capture kind, its information id selects the stored setting or the parameter to fill, and the
 * result codes decide whether the work goes on, is asked again or stops. The validation and entry
 * kinds travel on to the application inside the field definition. The naming functions serve the
 * log and error texts. The header holds no state and needs no order of calls.
 */
#pragma once
// The numbers the PayGo Web library speaks in (result codes, operations, confirmation statuses,
// information ids, capture kinds, validation kinds, entry types and PIN-pad prompts), the names
// under which the log writes each of them, the currency conversions of the PayGo units, and the
// exception of the PayGo Web classes.

#include "tef/DAZaTEFComum.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vantre {

VANTRE_EXCEPTION(EDAZaTEFPayGoWeb, EDAZaTEFErro);

// Result codes (16-bit signed).
inline constexpr int16_t PWRET_OK = 0;
inline constexpr int16_t PWRET_FROMHOSTPENDTRN = -2599;
inline constexpr int16_t PWRET_INVPARAM = -2499;
inline constexpr int16_t PWRET_NOTINST = -2498;
inline constexpr int16_t PWRET_MOREDATA = -2497;
inline constexpr int16_t PWRET_NODATA = -2496;
// Not an end result: the event loop shows the text in its buffer and polls again.
inline constexpr int16_t PWRET_DISPLAY = -2495;
inline constexpr int16_t PWRET_INVCALL = -2494;
// The event loop sleeps 300 milliseconds on this code and polls again.
inline constexpr int16_t PWRET_NOTHING = -2493;
inline constexpr int16_t PWRET_BUFOVFLW = -2492;
// Used in both directions: the library returns it, and the capture methods return it themselves
// when the user gives up a menu or a typed field.
inline constexpr int16_t PWRET_CANCEL = -2491;
inline constexpr int16_t PWRET_TIMEOUT = -2490;
inline constexpr int16_t PWRET_TRNNOTINIT = -2488;
inline constexpr int16_t PWRET_DLLNOTINIT = -2487;
// After a card reading this leads to typing the card number instead of ending the capture.
inline constexpr int16_t PWRET_FALLBACK = -2486;
inline constexpr int16_t PWRET_WRITERR = -2485;
inline constexpr int16_t PWRET_PPCOMERR = -2484;
inline constexpr int16_t PWRET_NOMANDATORY = -2483;
inline constexpr int16_t PWRET_INVALIDTRN = -2482;
// This and the other three PPS codes are separate numbers from PWRET_CANCEL and PWRET_TIMEOUT, so
// a comparison with those two does not cover them.
inline constexpr int16_t PWRET_PPS_CANCEL = -2113;
inline constexpr int16_t PWRET_PPS_TIMEOUT = -2112;
inline constexpr int16_t PWRET_PPS_CANCEL2 = -402;
inline constexpr int16_t PWRET_PPS_TIMEOUT2 = -400;

// Operations (8-bit).
inline constexpr uint8_t PWOPER_NULL = 0;
inline constexpr uint8_t PWOPER_INSTALL = 1;
inline constexpr uint8_t PWOPER_ADMIN = 32;
inline constexpr uint8_t PWOPER_SALE = 33;
inline constexpr uint8_t PWOPER_SALEVOID = 34;
inline constexpr uint8_t PWOPER_PREPAID = 35;
inline constexpr uint8_t PWOPER_CHECKINQ = 36;
inline constexpr uint8_t PWOPER_VERSION = 252;

// Confirmation statuses (32-bit): the first two confirm, the others undo.
inline constexpr uint32_t PWCNF_CNF_AUTO = 289;
inline constexpr uint32_t PWCNF_CNF_MANU_AUT = 12833;
inline constexpr uint32_t PWCNF_REV_MANU_AUT = 12849;
// From here on the values exceed 65535, so a status must not be stored in 16 bits.
inline constexpr uint32_t PWCNF_REV_PRN_AUT = 78129;
inline constexpr uint32_t PWCNF_REV_DISP_AUT = 143665;
inline constexpr uint32_t PWCNF_REV_COMM_AUT = 209201;
inline constexpr uint32_t PWCNF_REV_ABORT = 274737;
inline constexpr uint32_t PWCNF_REV_OTHER_AUT = 471345;
inline constexpr uint32_t PWCNF_REV_PWR_AUT = 536881;
inline constexpr uint32_t PWCNF_REV_FISC_AUT = 602417;

// Information ids (16-bit unsigned) the system writes or reads by number.
inline constexpr uint16_t PWINFO_RET = 0;
inline constexpr uint16_t PWINFO_PPPPWD = 3;
inline constexpr uint16_t PWINFO_POSID = 17;
inline constexpr uint16_t PWINFO_AUTNAME = 21;
inline constexpr uint16_t PWINFO_AUTVER = 22;
inline constexpr uint16_t PWINFO_AUTDEV = 23;
// Answered from the settings as host and port joined by a colon, with 17502 when no port was
// given.
inline constexpr uint16_t PWINFO_DESTTCPIP = 27;
// Sent as digits only, whether it comes from the settings or is typed.
inline constexpr uint16_t PWINFO_MERCHCNPJCPF = 28;
inline constexpr uint16_t PWINFO_AUTCAP = 36;
inline constexpr uint16_t PWINFO_TOTAMNT = 37;
inline constexpr uint16_t PWINFO_CURRENCY = 38;
inline constexpr uint16_t PWINFO_CURREXP = 39;
inline constexpr uint16_t PWINFO_FISCALREF = 40;
inline constexpr uint16_t PWINFO_CARDTYPE = 41;
inline constexpr uint16_t PWINFO_PRODUCTNAME = 42;
inline constexpr uint16_t PWINFO_DATETIME = 49;
inline constexpr uint16_t PWINFO_REQNUM = 50;
inline constexpr uint16_t PWINFO_AUTHSYST = 53;
inline constexpr uint16_t PWINFO_VIRTMERCH = 54;
inline constexpr uint16_t PWINFO_AUTMERCHID = 56;
inline constexpr uint16_t PWINFO_FINTYPE = 59;
inline constexpr uint16_t PWINFO_INSTALLMENTS = 60;
inline constexpr uint16_t PWINFO_INSTALLMDATE = 61;
inline constexpr uint16_t PWINFO_RESULTMSG = 66;
inline constexpr uint16_t PWINFO_CNFREQ = 67;
inline constexpr uint16_t PWINFO_AUTLOCREF = 68;
inline constexpr uint16_t PWINFO_AUTEXTREF = 69;
inline constexpr uint16_t PWINFO_AUTHCODE = 70;
inline constexpr uint16_t PWINFO_AUTDATETIME = 72;
inline constexpr uint16_t PWINFO_DISCOUNTAMT = 73;
inline constexpr uint16_t PWINFO_CASHBACKAMT = 74;
inline constexpr uint16_t PWINFO_CARDNAME = 75;
inline constexpr uint16_t PWINFO_BOARDINGTAX = 77;
inline constexpr uint16_t PWINFO_TIPAMOUNT = 78;
inline constexpr uint16_t PWINFO_INSTALLM1AMT = 79;
inline constexpr uint16_t PWINFO_INSTALLMAMNT = 80;
inline constexpr uint16_t PWINFO_RCPTFULL = 82;
inline constexpr uint16_t PWINFO_RCPTMERCH = 83;
inline constexpr uint16_t PWINFO_RCPTCHOLDER = 84;
inline constexpr uint16_t PWINFO_RCPTCHSHORT = 85;
inline constexpr uint16_t PWINFO_TRNORIGDATE = 87;
inline constexpr uint16_t PWINFO_TRNORIGNSU = 88;
inline constexpr uint16_t PWINFO_TRNORIGAMNT = 96;
inline constexpr uint16_t PWINFO_TRNORIGAUTH = 98;
inline constexpr uint16_t PWINFO_PROCESSMSG = 111;
inline constexpr uint16_t PWINFO_TRNORIGREQNUM = 114;
inline constexpr uint16_t PWINFO_TRNORIGTIME = 115;
inline constexpr uint16_t PWINFO_CNCDSPMSG = 116;
inline constexpr uint16_t PWINFO_CNCPPMSG = 117;
inline constexpr uint16_t PWINFO_TRNORIGLOCREF = 120;
inline constexpr uint16_t PWINFO_CARDENTMODE = 192;
// A typed card number is always stored under this id, whatever id the capture itself carried.
inline constexpr uint16_t PWINFO_CARDFULLPAN = 193;
// Holds month and year as four digits, so December 2027 is "1227".
inline constexpr uint16_t PWINFO_CARDEXPDATE = 194;
inline constexpr uint16_t PWINFO_CARDNAMESTD = 196;
inline constexpr uint16_t PWINFO_CARDPARCPAN = 200;
// Goes together with PWINFO_BARCODE: the capture adds both, first the code and then how it was
// entered.
inline constexpr uint16_t PWINFO_BARCODENTMODE = 233;
inline constexpr uint16_t PWINFO_BARCODE = 234;
inline constexpr uint16_t PWINFO_MERCHADDDATA4 = 243;
inline constexpr uint16_t PWINFO_RCPTPRN = 244;
// This id and the next turn a typed field into a hidden password field, whatever the capture asked
// for.
inline constexpr uint16_t PWINFO_AUTHMNGTUSER = 245;
inline constexpr uint16_t PWINFO_AUTHTECHUSER = 246;
inline constexpr uint16_t PWINFO_TRNORIGAUTHCODE = 254;
inline constexpr uint16_t PWINFO_PAYMNTTYPE = 7969;
inline constexpr uint16_t PWINFO_CHOLDERNAME = 7992;
inline constexpr uint16_t PWINFO_MERCHNAMEPDC = 7993;
inline constexpr uint16_t PWINFO_DEFAULTCARDPARCPAN = 8002;
inline constexpr uint16_t PWINFO_AUTHPOSQRCODE = 8055;
// Answered with "1" or "0" according to whether the configured port is negative; the port itself
// goes under the next id.
inline constexpr uint16_t PWINFO_USINGPINPAD = 32513;
inline constexpr uint16_t PWINFO_PPCOMMPORT = 32514;
inline constexpr uint16_t PWINFO_IDLEPROCTIME = 32516;
inline constexpr uint16_t PWINFO_PNDAUTHSYST = 32517;
inline constexpr uint16_t PWINFO_PNDVIRTMERCH = 32518;
inline constexpr uint16_t PWINFO_PNDREQNUM = 32519;
inline constexpr uint16_t PWINFO_PNDAUTLOCREF = 32520;
inline constexpr uint16_t PWINFO_PNDAUTEXTREF = 32521;
inline constexpr uint16_t PWINFO_PPINFO = 32533;
inline constexpr uint16_t PWINFO_DSPQRPREF = 32592;
// Above 32767, so an id kept in a signed 16-bit variable would turn negative and match nothing.
inline constexpr uint16_t PWINFO_DATETIMERCPT = 48910;
inline constexpr uint16_t PWINFO_UNIQUEID = 49040;

// Capture kinds (8-bit).
inline constexpr uint8_t PWDAT_MENU = 1, PWDAT_TYPED = 2, PWDAT_CARDINF = 3, PWDAT_PPENTRY = 5, PWDAT_PPENCPIN = 6,
                         PWDAT_CARDOFF = 9, PWDAT_CARDONL = 10, PWDAT_PPCONF = 11, PWDAT_BARCODE = 12,
                         PWDAT_PPREMCRD = 13, PWDAT_PPGENCMD = 14, PWDAT_PPDATAPOSCNF = 16, PWDAT_USERAUTH = 17,
                         PWDAT_DSPCHECKOUT = 18, PWDAT_TSTKEY = 19, PWDAT_DSPQRCODE = 20;

// Validation kinds (8-bit); 100 and 101 (manager's and technician's password) are our own.
inline constexpr uint8_t PWVAL_Nenhuma = 0, PWVAL_NaoVazio = 1, PWVAL_Modulo10 = 2, PWVAL_CPF_CNPJ = 3,
                         PWVAL_MMAA = 4, PWVAL_DDMMAA = 5, PWVAL_DuplaDigitacao = 6;
// They lie above the library's highest kind, 6, so they cannot collide with it. The field
// definition first turns anything above 6 into 0 and only then assigns these two.
inline constexpr uint8_t PWVAL_SenhaGerente = 100, PWVAL_SenhaTecnica = 101;

// Entry types (8-bit).
inline constexpr uint8_t PWTYP_ReadOnly = 0, PWTYP_Numerico = 1, PWTYP_Alfabetico = 2, PWTYP_AlfaNume = 3,
                         PWTYP_AlfaNumEsp = 7;

// PIN-pad prompts (16-bit).
inline constexpr uint16_t PWDPIN_DIGITE_O_TELEFONE = 3, PWDPIN_DIGITE_O_CPF = 7, PWDPIN_DIGITE_O_CNPJ = 13;

// The names of the numbers; a number outside a table gives the prefix and the number in decimal.
std::string PWINFOToString(uint16_t iINFO);
// The log writes each library result through this function, including codes that the calling code
// does not treat by name.
std::string PWRETToString(int16_t iRET);
std::string PWOPERToString(uint8_t iOPER);
std::string PWCNFToString(uint32_t iCNF);
std::string PWDATToString(uint8_t bTipoDado);
// Receives the byte as the library sent it, before the field definition limits it, so the log can
// show a kind outside the table.
std::string PWVALToString(uint8_t bValidacaoDado);
std::string PWTYPToString(uint8_t bTiposEntradaPermitidos);
std::string PWDPINToString(uint16_t iDPIN);
// True for the ids the information table names (the ids the library is ever asked for).
bool PWINFOConhecido(uint16_t iINFO);
// Those ids in ascending order.
const std::vector<uint16_t>& PWINFOIdsConhecidos();

// The TEF component's currency (0 real, 1 dollar, 2 euro) and ISO 4217; other values unchanged.
uint16_t MoedaToISO4217(uint8_t AMoeda);
// The reverse of MoedaToISO4217: 986 gives 0, 840 gives 1 and 978 gives 2.
uint16_t ISO4217ToMoeda(uint16_t AISO4217);

}  // namespace vantre
