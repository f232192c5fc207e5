/*
 * Holds the catalogue of configuration keys and what goes with them: the control type, default,
 * page and caption of a key, the item lists behind its options, and the printer roles. kChaves is
 * the source of the rows; ProcuraChave finds one by name, its type passed to ColunaDoTipo names
 * the value column, and its page passed to TituloPagina gives the page title. Item lists sit apart
 * in Itens and are tied to a row only by the key's text, so a key renamed in one place must be
 * renamed in the others. Nothing here reads or writes a stored value.
 */
#include "shell/configuracao/ChavesConfiguracao.h"

#include <unordered_map>

namespace vantre {

namespace {

using T = TipoControle;
using P = Pagina;

// Each row gives the key, its control type, the default as text, the page, the caption and a
// closing flag. The default is written in the form its type needs: "3" for the ComboIndice
// CBNFCEVERSAODF is a position, and Itens has "ve400" there, while "9600" for the ComboTexto
// CBECFBAUD is the value itself. Many Mesa options have a Comanda twin with the same caption, such
// as CKCOUVERTMESA and CKCOUVERTCOMANDA, so the caption alone does not tell which key is meant.
// The flag is true for the keys that ChavesExplicitasEmOrdem can return, and for ATIVASATCARTAO.
const std::vector<ChaveConfiguracao> kChaves = {
    {"CKOCULTAR_MENU_FISCAL", T::Marca, "false", P::Geral, "Ocultar menu fiscal no fechamento do cupom (Configure as opções em formas de pagamento)", false},
    {"CKUTILIZAR_SELECAO_PRECOS", T::Marca, "false", P::Geral, "Utilizar preço a vista/prazo/atacado na venda", false},
    {"CKPERMITEACESSOPDV", T::Marca, "false", P::Geral, "PERMITE ACESSO AO PDV", false},
    {"CKPERMITEACESSOBALCAO", T::Marca, "false", P::Geral, "PERMITE ACESSO BALCÃO / BALCÃO TOUCH", false},
    {"CKPERMITEACESSOMESAECOMANDA", T::Marca, "false", P::Geral, "PERMITE ACESSO MESA / COMANDA", false},
    {"CKPERMITEACESSODELIVERY", T::Marca, "false", P::Geral, "PERMITE ACESSO AO DELIVERY", false},
    {"CKPERMITEACESSOFECHAMENTODECONTAS", T::Marca, "false", P::Geral, "PERMITE ACESSO FECHAMENTO DE CONTAS", false},
    {"CKPERMITEACESSOMONITORPREPARO", T::Marca, "false", P::Geral, "PERMITE ACESSO MONITOR DE PREPARO / MONITOR DE ENTREGA ", false},
    {"CHECKBOX1", T::Marca, "false", P::Geral, "PERMITE ACESSO BLOQUEI COMANDA", false},
    {"CHECKBOX2", T::Marca, "false", P::Geral, "PERMITE ACESSO MESA/COMANDA", false},
    {"CKTRABALHARTIPOOPCIONAIS", T::Marca, "false", P::Geral, "Trabalhar com Tipo de Opcionais", false},
    {"EDEMAILFECHAMENTOCAIXA", T::Texto, "", P::Geral, "E-mail do fechamento do caixa", false},
    {"CKCAIXA_GARCOM", T::Marca, "false", P::Geral, "Caixa somente para garcom", true},
    {"CKFECHAMENTOCAIXAEMAIL", T::Marca, "false", P::Geral, "Enviar fechamento do Caixa por email", true},
    {"ATIVASATCARTAO", T::Marca, "false", P::Geral, "Ativa Cartão", true},
    {"CKSAT", T::Marca, "", P::Geral, "Ativa Cartão", false},
    {"CKCARTAO", T::Marca, "", P::Geral, "HABILITAR CARTÃO", false},
    {"CKUTILIZASAT", T::Marca, "false", P::SAT, "Utiliza SAT / MFE", false},
    {"RGTIPOSISSAT", T::Opcoes, "0", P::SAT, "Sistema utilizado", false},
    {"EDSATCODATIVACAO", T::Texto, "", P::SAT, "Código de ativação", false},
    {"EDSWHCNPJ", T::Texto, "", P::SAT, "CNPJ Sw. House", false},
    {"EDASSSWH", T::Texto, "", P::SAT, "Assinatura Sw. House (344 caracteres)", false},
    {"EDCAMINHODLLSAT", T::Texto, "", P::SAT, "Biblioteca do SAT", false},
    {"EDMFETIMEOUT", T::Inteiro, "30", P::SAT, "Timeout do integrador (segundos)", false},
    {"EDMFEINPUT", T::Texto, "c:\\Integrador\\Input\\", P::SAT, "Pasta de entrada do integrador", false},
    {"EDMFEOUTPUT", T::Texto, "c:\\Integrador\\Output\\", P::SAT, "Pasta de saída do integrador", false},
    {"RGSATREDETIPOINTER", T::Opcoes, "0", P::SAT, "Tipo de interface", false},
    {"RGSATREDETIPOLAN", T::Opcoes, "0", P::SAT, "Tipo de rede", false},
    {"EDSATREDESSID", T::Texto, "", P::SAT, "SSID", false},
    {"CBSATREDESEG", T::ComboIndice, "0", P::SAT, "Segurança", false},
    {"EDSATREDECODIGO", T::Texto, "", P::SAT, "Chave da rede", false},
    {"EDTSATREDEIP", T::Texto, "", P::SAT, "IP", false},
    {"EDTSATREDEMASK", T::Texto, "", P::SAT, "Máscara", false},
    {"EDTSATREDEGW", T::Texto, "", P::SAT, "Gateway", false},
    {"EDTSATREDEDNS1", T::Texto, "", P::SAT, "DNS 1", false},
    {"EDTSATREDEDNS2", T::Texto, "", P::SAT, "DNS 2", false},
    {"EDSATREDEUSUARIO", T::Texto, "", P::SAT, "Usuário PPPoE", false},
    {"EDSATREDESENHA", T::Texto, "", P::SAT, "Senha PPPoE", false},
    {"CBBSATREDEPROXY", T::ComboIndice, "0", P::SAT, "Proxy", false},
    {"EDTSATREDEPROXYIP", T::Texto, "", P::SAT, "IP do proxy", false},
    {"SESATREDEPROXYPORTA", T::Inteiro, "0", P::SAT, "Porta do proxy", false},
    {"EDTSATREDEPROXYUSER", T::Texto, "", P::SAT, "Usuário do proxy", false},
    {"EDTSATREDEPROXYSENHA", T::Texto, "", P::SAT, "Senha do proxy", false},
    {"CBINDRATISSQN", T::ComboTexto, "", P::SAT, "Rateio ISSQN", false},
    {"CBINDEXIGISSQN", T::ComboTexto, "", P::SAT, "Exigibilidade ISSQN", false},
    {"EDSATDIRETORIOXML", T::Texto, "", P::SAT, "Diretório XML (cupons)", false},
    {"EDSATVERSAOLAYOUT", T::Texto, "", P::SAT, "Versão do layout", false},
    {"CKUTILIZANFE", T::Marca, "false", P::NFe, "Utiliza NFe / NFCe", false},
    {"CKATIVARNFCE", T::Marca, "false", P::NFe, "NFCe", false},
    {"CKNFCEEMITIREMCONTINGENCIA", T::Marca, "false", P::NFe, "Sempre emitir em contingência", false},
    {"CKNFCESUGERIRCONTINGENCIA", T::Marca, "false", P::NFe, "Sugerir emitir em contingência na ocorrência de erros", false},
    {"EDNFCEJUSTIFICATIVACONTINGENCIA", T::Texto, "", P::NFe, "Justificativa da contingência", false},
    {"EDNFCENUMEROVIAS", T::Inteiro, "1", P::NFe, "Número de vias", false},
    {"EDNFECFOPSAIDAPADRAO", T::Texto, "", P::NFe, "CFOP de saída padrão", false},
    {"EDNFEINFOCOMPLEMENTARPADRAO", T::Texto, "", P::NFe, "Informação complementar padrão", false},
    {"EDSITE", T::Texto, "", P::NFe, "Site", false},
    {"CKNAOBAIXARESTOQUENFE", T::Marca, "true", P::NFe, "Não baixar estoque ao emitir NFe", false},
    {"EDLOGOTIPO", T::Texto, "", P::NFe, "Logotipo", false},
    {"EDNFCENUMSERIECERTIFICADO", T::Texto, "", P::NFe, "Número de série do certificado", false},
    {"EDNFCECAMINHOCERTIFICADO", T::Texto, "", P::NFe, "Arquivo do certificado (PFX)", false},
    {"EDNFCESENHACERTIFICADO", T::Texto, "", P::NFe, "Senha do certificado", false},
    {"CBNFCETIPOEMISSAOSSLLIB", T::ComboIndice, "1", P::NFe, "Tipo de Emissão (SSLLib)", false},
    {"CBNFCECRYPTLIB", T::ComboIndice, "1", P::NFe, "CryptLib", false},
    {"CBNFCEHTTPLIB", T::ComboIndice, "3", P::NFe, "HttpLib", false},
    // The emission signs with libxml2 whatever the key holds: a fresh page shows that one.
    {"CBNFCEXMLSIGNLIB", T::ComboIndice, "4", P::NFe, "XMLSignLib", false},
    {"CKNFCESALVAR", T::Marca, "false", P::NFe, "Salvar Arquivos de Envio e Resposta", false},
    {"CKNFCEEXIBIRERROSCHEMA", T::Marca, "false", P::NFe, "Exibir Erro Schema", false},
    {"EDNFCEFORMATOALERTA", T::Texto, "", P::NFe, "Formato do alerta", false},
    {"CKNFCERETIRARACENTOS", T::Marca, "false", P::NFe, "Retirar Acentos dos XMLs enviados", false},
    // A missing version is 4.00 (VersaoDocumentoFiscal.h).
    {"CBNFCEVERSAODF", T::ComboIndice, "3", P::NFe, "Versão Documento Fiscal", false},
    {"EDNFCEIDTOKEN", T::Texto, "", P::NFe, "Id. do CSC", false},
    {"EDNFCETOKEN", T::Texto, "", P::NFe, "CSC", false},
    {"CBNFCEUF", T::ComboTexto, "", P::NFe, "Selecione UF de Destino:", false},
    {"RGNFCETIPOAMB", T::Opcoes, "0", P::NFe, "Selecione o Ambiente de Destino", false},
    {"CKNFCEVISUALIZAR", T::Marca, "false", P::NFe, "Visualizar Mensagem", false},
    {"CKNFCESALVARSOAP", T::Marca, "false", P::NFe, "Salvar envelope SOAP", false},
    {"CKNFCEAJUSTARAUT", T::Marca, "false", P::NFe, "Ajustar Automaticamente prop. \"Aguardar\"", false},
    {"EDNFCEAGUARDAR", T::Texto, "", P::NFe, "Aguardar (segundos)", false},
    {"EDNFCETENTATIVAS", T::Texto, "", P::NFe, "Tentativas", false},
    {"EDNFCEINTERVALO", T::Texto, "", P::NFe, "Intervalo (segundos)", false},
    {"EDNFCETIMEOUT", T::Texto, "", P::NFe, "Timeout (segundos)", false},
    {"CBSSLTYPE", T::ComboIndice, "0", P::NFe, "SSLType", false},
    {"EDNFCEPROXYHOST", T::Texto, "", P::NFe, "Proxy: servidor", false},
    {"EDNFCEPROXYPORTA", T::Texto, "", P::NFe, "Proxy: porta", false},
    {"EDNFCEPROXYUSER", T::Texto, "", P::NFe, "Proxy: usuário", false},
    {"EDNFCEPROXYSENHA", T::Texto, "", P::NFe, "Proxy: senha", false},
    {"EDIMPNFCE", T::Texto, "", P::NFe, "Impressora da NFC-e", false},
    {"CBNFCETIPODANFE", T::ComboIndice, "0", P::NFe, "Impressão da NFC-e", false},
    {"CBNFETIPODANFE", T::ComboIndice, "0", P::NFe, "DANFE da NF-e", false},
    {"CAMIMPNFCE", T::ComboTexto, "", P::NFe, "Impressora NFCe", true},
    {"CKNFCEASSINAR", T::Marca, "", P::NFe, "Assinar", false},
    {"EDNFCESHA256", T::Texto, "", P::NFe, "Texto a assinar (SHA256)", false},
    {"CKNFCEATUALIZARXML", T::Marca, "", P::NFe, "Atualizar XML", false},
    {"CBNFCEMODELODF", T::ComboIndice, "", P::NFe, "Modelo", false},
    {"EDNFCEPATHLOGS", T::Texto, "", P::NFe, "Pasta dos logs", false},
    {"EDNFCEPATHSCHEMAS", T::Texto, "", P::NFe, "Pasta dos schemas", false},
    {"CKUTILIZAECF", T::Marca, "false", P::ECF, "Utiliza ECF", false},
    {"CBECFMODELO", T::ComboIndice, "0", P::ECF, "Modelo", false},
    {"CBECFPORTA", T::ComboTexto, "", P::ECF, "Porta", false},
    {"CBECFBAUD", T::ComboTexto, "9600", P::ECF, "Velocidade", false},
    {"CBECFDATABITS", T::ComboTexto, "8", P::ECF, "Data bits", false},
    {"CBECFPARITY", T::ComboIndice, "0", P::ECF, "Paridade", false},
    {"CBECFSTOPBITS", T::ComboIndice, "0", P::ECF, "Stop bits", false},
    {"CBECFHANDSHAKING", T::ComboIndice, "0", P::ECF, "Handshake", false},
    {"EDECFTIMEOUT", T::Inteiro, "0", P::ECF, "Timeout", false},
    {"EDECFINTERVALOAPOSCOMANDO", T::Inteiro, "0", P::ECF, "Intervalo após comando", false},
    {"EDECFLINBUF", T::Inteiro, "0", P::ECF, "Linhas do buffer", false},
    {"EDECFPAGINACODIGO", T::Inteiro, "0", P::ECF, "Página de código", false},
    {"CKECFTENTARNOVAMENTE", T::Marca, "false", P::ECF, "Tentar Novamente", false},
    {"CKECFEXIBEMSG", T::Marca, "false", P::ECF, "Exibe Msg Aguarde...", false},
    {"CKECFARREDONDAPORQTD", T::Marca, "false", P::ECF, "Arredondamento por Quantidade", false},
    {"CKECFARREDONDAMENTOITEMMFD", T::Marca, "false", P::ECF, "Arredondamento Item MFD", false},
    {"CKECFBLOQUEIAMOUSETECLADO", T::Marca, "false", P::ECF, "Bloqueia Mouse Teclado", false},
    {"CKECFINDICEFORMAPAGDUASCASAS", T::Marca, "false", P::ECF, "Índice de forma de pagamento com duas casas", false},
    {"EDECFMSGTRABALHANDO", T::Texto, "", P::ECF, "Mensagem trabalhando", false},
    {"EDECFMSGAGUARDE", T::Texto, "", P::ECF, "Mensagem aguarde", false},
    // The path of the signature key's file (never the key itself).
    {"EDECFCHAVEEAD", T::Texto, "", P::ECF, "Chave privada EAD (arquivo PEM)", false},
    {"CKECFGAVETASINALINVERTIDO", T::Marca, "", P::ECF, "Gaveta sinal invertido", false},
    {"CKECFDESCRICAOGRANDE", T::Marca, "", P::ECF, "Descrição grande", false},
    {"CKEXIGIRGARCOMLANCARITEM", T::Marca, "false", P::Mesa, "Solicitar senha para garçom lançar item na mesa", false},
    {"CKEXIGIRGARCOMLANCARITEMCOMANDA", T::Marca, "false", P::Comanda, "Solicitar senha para garçom lançar item na mesa", false},
    {"CKEXIGIRSENHACANCELAMENTOITENS", T::Marca, "false", P::Mesa, "Exigir senha para cancelar item", false},
    {"CKEXIGIRSENHACANCELAMENTOITENSCOMANDA", T::Marca, "false", P::Comanda, "Exigir senha para cancelar item", false},
    {"CKHABILITARALTERARVALORUNITARIO", T::Marca, "false", P::Mesa, "Habilitar valor unitário para venda", false},
    {"CKHABILITARALTERARVALORUNITARIOCOMANDA", T::Marca, "false", P::Comanda, "Habilitar valor unitário para venda", false},
    {"CKAGRUPARITENSIGUAISMESA", T::Marca, "false", P::Mesa, "Agrupar itens com mesmo código na mesa", false},
    {"CKAGRUPARITENSIGUAISCOMANDA", T::Marca, "false", P::Comanda, "Agrupar itens com mesmo código na mesa", false},
    {"CKEXIGEPREFECHAMENTOMESA", T::Marca, "false", P::Mesa, "Exigir a impressão do cupom de pré fechamento", false},
    {"CKEXIGEPREFECHAMENTOCOMANDA", T::Marca, "false", P::Comanda, "Exigir a impressão do cupom de pré fechamento", false},
    {"CKIMPRIMIRINGREDIENTESCOZINHAMESA", T::Marca, "false", P::Mesa, "Imprimir lista de ingredientes para cozinha", false},
    {"CKIMPRIMIRINGREDIENTESCOZINHACOMANDA", T::Marca, "false", P::Comanda, "Imprimir lista de ingredientes para cozinha", false},
    {"CKFACIONADOMAIORVALORMESA", T::Marca, "false", P::Mesa, "Cobrar maior valor para Item Fracionado", false},
    {"CKFACIONADOMAIORVALORCOMANDA", T::Marca, "false", P::Comanda, "Cobrar maior valor para Item Fracionado", false},
    {"CKIMPRIMIRCUPOMCANCELAMENTOITEMMESA", T::Marca, "false", P::Mesa, "Imprimir cupom ao cancelar item", false},
    {"CKIMPRIMIRCUPOMCANCELAMENTOITEMCOMANDA", T::Marca, "false", P::Comanda, "Imprimir cupom ao cancelar item", false},
    {"CKLIBERACAOPOSFECHAMENTOMESA", T::Marca, "false", P::Mesa, "Aguardar liberação após o fechamento (limpeza)", false},
    {"CKLIBERACAOPOSFECHAMENTOCOMANDA", T::Marca, "false", P::Comanda, "Aguardar liberação após o fechamento (limpeza)", false},
    {"CKEXIGIRSENHAREABRIRMESA", T::Marca, "false", P::Mesa, "Exigir senha para reabrir mesa", false},
    {"CKEXIGIRSENHAREABRIRCOMANDA", T::Marca, "false", P::Comanda, "Exigir senha para reabrir mesa", false},
    {"CKCEDERTROCOGARCOMMESA", T::Marca, "false", P::Mesa, "Ceder troco da venda ao garçom (caixinha)", false},
    {"CKCEDERTROCOGARCOMCOMANDA", T::Marca, "false", P::Comanda, "Ceder troco da venda ao garçom (caixinha)", false},
    {"CKOCULTARVALORESMESA", T::Marca, "false", P::Mesa, "Ocultar valores da venda na Tela de Mesa", false},
    {"CKOCULTARVALORESCOMANDA", T::Marca, "false", P::Comanda, "Ocultar valores da venda na Tela de Mesa", false},
    {"CKAVISAESTOQUEMINIMOMESA", T::Marca, "false", P::Mesa, "Emitir aviso de estoque mínimo ao lançar item", false},
    {"CKAVISAESTOQUEMINIMOCOMANDA", T::Marca, "false", P::Comanda, "Emitir aviso de estoque mínimo ao lançar item", false},
    {"CKEXIGEJUSTIFICATIVACANCITEMMESA", T::Marca, "false", P::Mesa, "Exigir justificativa ao cancelar item", false},
    {"CKEXIGEJUSTIFICATIVACANCITEMCOMANDA", T::Marca, "false", P::Comanda, "Exigir justificativa ao cancelar item", false},
    {"CKEXIGIRSENHAFECHAMENTOMESA", T::Marca, "false", P::Mesa, "Exigir senha no fechamento da mesa", false},
    {"CKEXIGIRSENHAFECHAMENTOCOMANDA", T::Marca, "false", P::Comanda, "Exigir senha no fechamento da mesa", false},
    {"CKEXIGIRSENHAPREFECHAMENTOMESA", T::Marca, "false", P::Mesa, "Exigir senha no pré fechamento da mesa", false},
    {"CKEXIGIRSENHAPREFECHAMENTOCOMANDA", T::Marca, "false", P::Comanda, "Exigir senha no pré fechamento da mesa", false},
    {"CKIMPRIMIRVARIASVIASCUPOMMESA", T::Marca, "false", P::Mesa, "Permite escolher a quantidade de vias a imprimir no fechamento", false},
    {"CKIMPRIMIRVARIASVIASCUPOMCOMANDA", T::Marca, "false", P::Comanda, "Permite escolher a quantidade de vias a imprimir no fechamento", false},
    {"CKEXIGIRSENHAJUNTARMESA", T::Marca, "false", P::Mesa, "Exigir senha para juntar mesas", false},
    {"CKEXIGIRSENHAJUNTARCOMANDA", T::Marca, "false", P::Comanda, "Exigir senha para juntar mesas", false},
    {"CKEXIGIR70PCVALORUNITMESA", T::Marca, "false", P::Mesa, "Exigir valor mínimo de 70% do valor unitário", false},
    {"CKEXIGIR70PCVALORUNITCOMANDA", T::Marca, "false", P::Comanda, "Exigir valor mínimo de 70% do valor unitário", false},
    {"CKFRACIONADO70PCCATDIFFMESA", T::Marca, "false", P::Mesa, "Cobrar 70% do valor quando fracionado de categorias diferentes", false},
    {"CKFRACIONADO70PCCATDIFFCOMANDA", T::Marca, "false", P::Comanda, "Cobrar 70% do valor quando fracionado de categorias diferentes", false},
    {"CKNAOPERMITIRALTERARQTDMESATOUCH", T::Marca, "false", P::Mesa, "Não permitir alterar quantidade  do item (apenas modo touch)", false},
    {"CKNAOPERMITIRALTERARQTDCOMANDATOUCH", T::Marca, "false", P::Comanda, "Não permitir alterar quantidade  do item (apenas modo touch)", false},
    {"CKHABILITARALTERARVALORUNITARIOCOUVERTMESA", T::Marca, "false", P::Mesa, "Permitir alterar valor unitário no couvert artístico", false},
    {"CKHABILITARALTERARVALORUNITARIOCOUVERTCOMANDA", T::Marca, "false", P::Comanda, "Permitir alterar valor unitário no couvert artístico", false},
    {"CKIMPRESSAOAUTOMATICALANCARITEMMESA", T::Marca, "false", P::Mesa, "Impressão automática ao lancar item", false},
    {"CKIMPRESSAOAUTOMATICALANCARITEMCOMANDA", T::Marca, "false", P::Comanda, "Impressão automática ao lancar item", false},
    {"CKAGRUPARITENSIGUAISIMPRESSAOMESA", T::Marca, "false", P::Mesa, "Agrupar itens iguais na impressão do pré fechamento", false},
    {"CKAGRUPARITENSIGUAISIMPRESSAOCOMANDA", T::Marca, "false", P::Comanda, "Agrupar itens iguais na impressão do pré fechamento", false},
    {"CKCOUVERTMESA", T::Marca, "false", P::Mesa, "Ativar couvert na mesa", false},
    {"CKCOUVERTCOMANDA", T::Marca, "false", P::Comanda, "Ativar couvert na mesa", false},
    {"EDMENSAGEMCOUVERTMESA", T::Texto, "", P::Mesa, "Mensagem do couvert", false},
    {"EDMENSAGEMCOUVERTCOMANDA", T::Texto, "", P::Comanda, "Mensagem do couvert", false},
    {"EDVALORCOUVERTFEM", T::Real, "0", P::Mesa, "Couvert feminino (R$)", false},
    {"EDVALORCOUVERTMASC", T::Real, "0", P::Mesa, "Couvert masculino (R$)", false},
    {"EDVALORCOUVERTFEMCOMANDA", T::Real, "0", P::Comanda, "Couvert feminino (R$)", false},
    {"EDVALORCOUVERTMASCCOMANDA", T::Real, "0", P::Comanda, "Couvert masculino (R$)", false},
    {"EDMENSAGEMTXSERVICO", T::Texto, "", P::Mesa, "Mensagem para taxa de serviço do garçom", false},
    {"EDMENSAGEMTXSERVICOCOMANDA", T::Texto, "", P::Comanda, "Mensagem para taxa de serviço do garçom", false},
    {"TAXAADICIONAL", T::Marca, "false", P::Mesa, "Taxa de serviço", true},
    {"TAXAADICIONALCOMANDA", T::Marca, "false", P::Comanda, "Taxa de serviço", true},
    {"EDTXMESA", T::Real, "0", P::Mesa, "Taxa de serviço (%)", true},
    {"EDTXCOMANDA", T::Real, "0", P::Comanda, "Taxa de serviço (%)", true},
    {"CKEXIGIRSENHATRANSFMESA", T::Marca, "", P::Mesa, "Exigir senha para transferir mesa", false},
    {"CKEXIGIRSENHACANCELARMESA", T::Marca, "", P::Mesa, "Exigir senha para cancelar mesa", false},
    {"CKEXIGIRNOMEMESA", T::Marca, "", P::Mesa, "Exigir nome na abertura da mesa ", false},
    {"CKEXIGIRSENHACANCELAMENTOCOMANDA", T::Marca, "", P::Comanda, "Exigir senha para cancelar comanda", false},
    {"CKEXIGIRSENHATRANSFERIRITEM", T::Marca, "", P::Mesa, "Exigir senha para transferir Item", false},
    {"CKCONSUMACAO", T::Marca, "", P::Mesa, "Ativar consumação mínima", false},
    {"EDVALORCONSUMACAO", T::Real, "", P::Mesa, "Consumação mínima (R$)", false},
    {"CKCONSUMACAOCOMANDA", T::Marca, "", P::Comanda, "Ativar consumação mínima", false},
    {"EDVALORCONSUMACAOCOMANDA", T::Real, "", P::Comanda, "Consumação mínima (R$)", false},
    {"CKHABILITARALTERARVALORUNITARIODL", T::Marca, "false", P::Delivery, "Habilitar valor unitário para venda", false},
    {"CKFACIONADOMAIORVALORDELIVERY", T::Marca, "false", P::Delivery, "Cobrar maior valor para Item Fracionado", false},
    {"CKNUMEROVENDAPORCAIXADELIVERY", T::Marca, "false", P::Delivery, "Zerar número de pedido (venda) ao fechar o caixa", false},
    {"CKPERMITEALTERARTAXADELIVERY", T::Marca, "false", P::Delivery, "Permite alterar a taxa de delivery no momento da venda", false},
    {"CKFRACIONADO70PCCATDIFFDELIVERY", T::Marca, "false", P::Delivery, "Cobrar 70% do valor quando fracionado de categorias diferentes", false},
    {"CKEXIGIR70PCVALORUNITDELIVERY", T::Marca, "false", P::Delivery, "Exigir valor mínimo de 70% do valor unitário", false},
    {"CKTAXADELIVERYPADRAO", T::Marca, "false", P::Delivery, "Habilita taxa de delivery valor único", false},
    {"EDMENSAGEMCUPOMDELIVERY", T::Texto, "", P::Delivery, "Mensagem no cupom de fechamento", false},
    {"CKIMPRIMIRCUPOMFECHAMENTODELIVERY", T::Marca, "false", P::Delivery, "Imprimir cupom não fiscal no fechamento", false},
    {"CKCEDERTROCOENTREGADORDELIVERY", T::Marca, "false", P::Delivery, "Ceder troco da venda ao entregador (caixinha)", false},
    {"CKCAIXINHAENTREGADOR", T::Marca, "false", P::Delivery, "Exibir caixinha entregador", false},
    {"CKSUPRIMIRCABECALHORODAPEDELIVERY", T::Marca, "false", P::Delivery, "Não imprimir cabeçalho e rodapé no cupom", false},
    {"CKNAOIMPRIMIRCOZINHADELIVERY", T::Marca, "false", P::Delivery, "Não enviar itens para impressora de produção (cozinha)", false},
    {"CKIMPRIMIRINGREDIENTESCOZINHADELIVERY", T::Marca, "false", P::Delivery, "Imprimir lista de ingredientes para cozinha", false},
    {"CKIMPRIMIRDADOSENDCLIENTECOZINHADELIVERY", T::Marca, "false", P::Delivery, "Imprimir endereço do cliente para cozinha", false},
    {"CKAVISAESTOQUEMINIMODELIVERY", T::Marca, "false", P::Delivery, "Emitir aviso de estoque mínimo ao lançar item", false},
    {"CKENVIAR_EMAIL_INFORMANDO_SITUACAO_PEDIDO", T::Marca, "false", P::Delivery, "Enviar e-mail informando a situação do pedido", false},
    {"CKUTILIZAIDCHAMADA", T::Marca, "false", P::Delivery, "Utiliza identificador de chamada", false},
    {"EDPORTAIDCHAMADA", T::Texto, "", P::Delivery, "Porta COM", false},
    {"CBBAUDIDCHAMADA", T::ComboTexto, "", P::Delivery, "Velocidade", false},
    {"CBDATABIDCHAMADA", T::ComboTexto, "", P::Delivery, "Data bits", false},
    {"CBSTOPIDCHAMADA", T::ComboTexto, "", P::Delivery, "Stop bits", false},
    {"CBPARIDADEIDCHAMADA", T::ComboTexto, "", P::Delivery, "Paridade", false},
    {"CBFLOWCONTROLIDCHAMADA", T::ComboTexto, "", P::Delivery, "Controle de fluxo", false},
    {"CKIGNORADDDIDCHAMADA", T::Marca, "false", P::Delivery, "Ignorar DDD (dois primeiros dígitos) ao identificar", false},
    {"CKALTERARVALORUNITARIOPDV", T::Marca, "false", P::PDV, "Permite alterar valor unitário do item", false},
    {"CKALTERARQTDPDV", T::Marca, "false", P::PDV, "Permite alterar quantidade  do item", false},
    {"CKPERMITEDESCONTOITEMPDV", T::Marca, "false", P::PDV, "Permite desconto no item", false},
    {"CKPERMITEDESCONTOFECHAMENTOPDV", T::Marca, "false", P::PDV, "Permite desconto no fechamento", false},
    {"CKEXIGIRSENHACANCELAMENTOITENSPDV", T::Marca, "false", P::PDV, "Solicitar senha para cancelamento do item", false},
    {"CKEXIGIRSENHACANCELAMENTOVENDAPDV", T::Marca, "false", P::PDV, "Solicitar senha para cancelamento da venda", false},
    {"CKSOLICITARCLIENTEVENDAPDV", T::Marca, "false", P::PDV, "Solicitar cliente na abertura da venda", false},
    {"CKPERMITEALTERARQUANTIDADEBALANCAPDV", T::Marca, "false", P::PDV, "Permite alterar peso (quantidade) obtido da balança", false},
    {"CKEXIGEJUSTIFICATIVACANCITEMPDV", T::Marca, "false", P::PDV, "Exigir justificativa ao cancelar item", false},
    {"CKIMPRIMIRVARIASVIASCUPOMPDV", T::Marca, "false", P::PDV, "Permite escolher a quantidade de vias a imprimir no fechamento", false},
    {"CKAVISAESTOQUEMINIMOPDV", T::Marca, "false", P::PDV, "Emitir aviso de estoque mínimo ao lançar item", false},
    {"IMPRIMIRITENSCOMANDA", T::Marca, "false", P::PDV, "Imprimir itens na comanda", true},
    {"CBITENS", T::Marca, "", P::PDV, "Imprimir itens na comanda", false},
    {"CKBALCAOMODOTOUCH", T::Marca, "false", P::Balcao, "Utilizar a venda em Balcão no modo Touch", false},
    {"CKALTERARVALORUNITARIOBALCAO", T::Marca, "false", P::Balcao, "Permite alterar valor unitário do item", false},
    {"CKPERMITEDESCONTOITEMBALCAO", T::Marca, "false", P::Balcao, "Permite desconto no item", false},
    {"CKEXIGIRSENHACANCELAMENTOITENSBALCAO", T::Marca, "false", P::Balcao, "Solicitar senha para cancelamento do item", false},
    {"CKEXIGIRSENHACANCELAMENTOVENDABALCAO", T::Marca, "false", P::Balcao, "Solicitar senha para cancelamento da venda", false},
    {"CKSOLICITARCLIENTEVENDABALCAO", T::Marca, "false", P::Balcao, "Solicitar cliente na abertura da venda", false},
    {"CKFACIONADOMAIORVALORBALCAO", T::Marca, "false", P::Balcao, "Cobrar maior valor para Item Fracionado", false},
    {"CKNAOIMPRIMIRCOZINHABALCAO", T::Marca, "false", P::Balcao, "Não enviar itens para impressora de produção (cozinha)", false},
    {"CKEXIBECODPRODUTOBALCAOTOUCH", T::Marca, "false", P::Balcao, "Exibir campo de código do produto (modo touch)", false},
    {"CKOCULTAOBSTECLADOBALCAOTOUCH", T::Marca, "false", P::Balcao, "Ocultar observação e teclado (modo touch)", false},
    {"CKPERMITEDESCONTOFECHAMENTOBALCAO", T::Marca, "false", P::Balcao, "Permite desconto no fechamento do cupom", false},
    {"CKEMITEFISCALBALCAO", T::Marca, "false", P::Balcao, "Emite Fiscal", false},
    {"CKUTILIZAPAINELSENHABALCAO", T::Marca, "false", P::Balcao, "Utiliza painel de senha", false},
    {"CKIMPRIMIRVARIASVIASCUPOMBALCAO", T::Marca, "false", P::Balcao, "Permite escolher a quantidade de vias a imprimir no fechamento", false},
    {"CKIMPRIMIRDUASVIASCUPOMBALCAO", T::Marca, "false", P::Balcao, "Sempre imprimir duas vias no fechamento", false},
    {"CKEXIGEJUSTIFICATIVACANCITEMBALCAO", T::Marca, "false", P::Balcao, "Exigir justificativa ao cancelar item", false},
    {"CKAVISAESTOQUEMINIMOBALCAO", T::Marca, "false", P::Balcao, "Emitir aviso de estoque mínimo ao lançar item", false},
    {"CKIMPRIMEDESTAQUE", T::Marca, "false", P::Balcao, "Imprimir Nº Pedido em destaque no cabeçalho (cozinha)", false},
    {"CAMIMPCAIXA", T::ComboTexto, "", P::Impressao, "Impressora Caixa", true},
    {"CAMIMPBALCAO", T::ComboTexto, "", P::Impressao, "Impressora Balcão", true},
    {"CAMIMPCOZINHA", T::ComboTexto, "", P::Impressao, "Impressora Cozinha", true},
    {"CAMIMPBAR", T::ComboTexto, "", P::Impressao, "Impressora Bar", true},
    {"CAMIMPSALAO", T::ComboTexto, "", P::Impressao, "Impressora Salão", true},
    {"CAMIMPAMBIENTE", T::ComboTexto, "", P::Impressao, "Impressora Ambiente", true},
    {"CAMIMPDELIVERY", T::ComboTexto, "", P::Impressao, "Impressora Delivery", true},
    {"CXMODOIMPCAIXA", T::Opcoes, "0", P::Impressao, "Caixa", false},
    {"CXMODOIMPBALCAO", T::Opcoes, "0", P::Impressao, "Balcão", false},
    {"CXMODOIMPCOZINHA", T::Opcoes, "0", P::Impressao, "Cozinha", false},
    {"CXMODOIMPBAR", T::Opcoes, "0", P::Impressao, "Bar", false},
    {"CXMODOIMPDELIVERY", T::Opcoes, "0", P::Impressao, "Delivery", false},
    {"CKIMPRIMEPEDIDOSCOZINHA", T::Marca, "false", P::Impressao, "Imprimir pedidos à cozinha a partir deste computador", false},
    {"CKREPLICAIMPRESSAOCOZINHA", T::Marca, "false", P::Impressao, "Replicar impressão dos itens do pedido em todas as impressoras de produção ", false},
    {"SEQTDEVIASPRODUCAO", T::Inteiro, "1", P::Impressao, "Vias de produção", false},
    {"CKIMPRESSAOPRODUCAOEXPANDIDO", T::Marca, "false", P::Impressao, "Usar fontes grandes na impressão (modo ESC/POS)", false},
    {"CXMODOIMPSALAO", T::Opcoes, "", P::Impressao, "Salão", false},
    {"CXMODOIMPAMBIENTE", T::Opcoes, "", P::Impressao, "Ambiente", false},
    {"CXMODOIMPTERMICA", T::Opcoes, "", P::Impressao, "Térmica", false},
    {"CAMIMPARGOX", T::ComboTexto, "", P::Impressao, "Impressora Térmica", true},
    {"SUPORTEESCPOS", T::Marca, "true", P::Impressao, "Impressora do extrato SAT", true},
    {"MODELONAOFISCAL", T::ComboIndice, "1", P::Impressao, "Modelo da impressora do extrato", true},
    {"LINHASENTREEXTRATOS", T::Inteiro, "3", P::Impressao, "Linhas entre extratos", true},
    {"COLUNAS", T::Inteiro, "48", P::Impressao, "Colunas", true},
    {"ESPACOENTRELINHAS", T::Inteiro, "", P::Impressao, "Espaço entre linhas", true},
    {"LARGURACODIGOBARRA", T::Inteiro, "", P::Impressao, "Largura do código de barras", true},
    {"EXIBIRPREVIEWEXTRATO", T::Marca, "", P::Impressao, "Exibir preview", true},
    {"LARGURA", T::Inteiro, "", P::Impressao, "Largura", true},
    {"MARGEMTOPO", T::Inteiro, "", P::Impressao, "Margem topo", true},
    {"MARGEMRODAPE", T::Inteiro, "", P::Impressao, "Margem rodapé", true},
    {"MARGEMESQUERDA", T::Inteiro, "", P::Impressao, "Margem esquerda", true},
    {"MARGEMDIREITA", T::Inteiro, "", P::Impressao, "Margem direita", true},
    {"CKUTILIZAGAVETA", T::Marca, "false", P::Gaveta, "Utiliza gaveta de dinheiro", false},
    {"CBMODELOIMPGAVETA", T::ComboIndice, "0", P::Gaveta, "Modelo", true},
    {"CBPORTAIMPGAVETA", T::ComboTexto, "", P::Gaveta, "Compartilhamento / Porta", false},
    {"CKUTILIZABALANCA", T::Marca, "false", P::Balanca, "Utiliza balança", false},
    {"CBBALANCAMODELO", T::ComboIndice, "0", P::Balanca, "Modelo", true},
    {"CBBALANCAPORTASERIAL", T::ComboTexto, "", P::Balanca, "Porta serial", false},
    {"CBBALANCABAUD", T::ComboTexto, "", P::Balanca, "Velocidade", false},
    {"CBBALANCADATABITS", T::ComboTexto, "", P::Balanca, "Data bits", false},
    {"CBBALANCAPARITY", T::ComboIndice, "0", P::Balanca, "Paridade", true},
    {"CBBALANCASTOPBITS", T::ComboIndice, "0", P::Balanca, "Stop bits", true},
    {"CBBALANCAHANDSHAKING", T::ComboIndice, "0", P::Balanca, "Handshake", true},
    {"EDBALANCATIMEOUT", T::Inteiro, "0", P::Balanca, "Timeout (ms)", false},
    {"EDBALANCALARGURACODIGOBARRAS", T::Inteiro, "0", P::Balanca, "(A) Largura do código de barras", false},
    {"EDBALANCACODIGOBARRASDIGITOINICIAL", T::Inteiro, "0", P::Balanca, "(C) Dígito inicial", false},
    {"EDBALANCALARGURACODIGOPRODUTO", T::Inteiro, "0", P::Balanca, "(B) Largura do código do produto", false},
    {"CBXGP", T::ComboIndice, "0", P::TEF, "Selecionar o G.P.", false},
    {"TEF_TIPO", T::ComboIndice, "0", P::TEF, "", true},
    {"TEF_REQ", T::Texto, "", P::TEF, "", true},
    {"TEF_REP", T::Texto, "", P::TEF, "", true},
    {"TEF_VIAS", T::Texto, "", P::TEF, "", true},
    {"CKHAVER", T::Marca, "false", P::Financeiro, "Exibir opção para Crédito (Em Haver)", false},
    {"CKNAOALTERARVENCIMENTOCREDIARIO", T::Marca, "false", P::Financeiro, "Não permitir alterar a data de vencimento/valor", false},
    {"CKBACKUPAUTOMATICO", T::Marca, "false", P::Backup, "Executar backup automaticamente neste computador", false},
    {"CKBACKUPAUTOMATICOEXCLUIRANTIGOS", T::Marca, "false", P::Backup, "Excluir arquivos de backup antigos (mantém os 4 mais novos)", false},
    {"EDCAMINHOPGDUMP", T::Texto, "", P::Backup, "Caminho do pg_dump", false},
    {"EDREPOSITORIOBKP", T::Texto, "", P::Backup, "Diretório de backup", false},
    {"EDREPOSITORIOBKP2", T::Texto, "", P::Backup, "Diretório de backup DropBox)", false},
};

// Builds a list of numbers as text, both ends included: Numeros(5, 8) gives "5", "6", "7", "8",
// the data bits choices of three serial devices. If de is greater than ate the loop does not run
// and the list is empty.
std::vector<std::string> Numeros(int de, int ate) {
    std::vector<std::string> v;
    for (int i = de; i <= ate; ++i) v.push_back(std::to_string(i));
    return v;
}

// Shared by CBMODELOIMPGAVETA and MODELONAOFISCAL, both ComboIndice, so what counts for them is
// the position and not the name. The defaults in kChaves depend on it: "0" is ppTexto for the cash
// drawer and "1" is ppEscPosEpson for the receipt printer. A new model belongs at the end, after
// ppExterno at 13; put in the middle, it would shift the meaning of the numbers behind it for both
// keys.
const std::vector<std::string> kModelosImpressora = {
    "ppTexto",      "ppEscPosEpson", "ppEscBematech", "ppEscDaruma", "ppEscVox",   "ppEscDiebold", "ppEscEpsonP2",
    "ppCustomPos",  "ppEscPosStar",  "ppEscZJiang",   "ppEscGPrinter", "ppEscDatecs", "ppEscSunmi", "ppExterno"};

// Choices for CBBALANCAMODELO, also kept by position. Index 0 is balNenhum, which is the key's
// default, so the default chooses no scale model; balGenerica is 16 and balSiciliano, the last, is
// 36. The entries are in no alphabetical order, and sorting them would make an existing number
// point to a different scale.
const std::vector<std::string> kModelosBalanca = {
    "balNenhum", "balFilizola", "balToledo", "balToledo2090", "balToledo2180", "balUrano", "balLucasTec", "balMagna",
    "balDigitron", "balMagellan", "balUranoPOP", "balLider", "balRinnert", "balMuller", "balSaturno", "balAFTS",
    "balGenerica", "balLibratek", "balMicheletti", "balAlfa", "balToledo9091_8530_8540", "balWeightechWT1000",
    "balMarelCG62XL", "balWeightechWT3000_ABS", "balToledo2090N", "balToledoBCS21", "balPrecision", "balDigitron_UL",
    "balLibratekWT3000IR", "balToledoTi420", "balWeightechWT27R_ETH", "balCapital", "balMarte", "balLenkeLK2500",
    "balWeighTRUTest", "balUranoUDC", "balSiciliano"};

const std::vector<std::string> kGerenciadoresTEF = {
    "Todos", "gpTefDial", "gpTefDisc", "gpHiperTef", "gpCliSiTef", "gpTefGpu", "gpVeSPague", "gpBanese",
    "gpTefAuttar", "gpGoodCard", "gpFoxWin", "gpCliDTEF", "gpPetrocard", "gpCrediShop", "gpTicketCar", "gpConvCard",
    "gpCappta", "gpPayGo", "gpPayGoWeb", "gpCliSiTefModular", "gpTefDirecao", "gpTefDialScopeGetcard", "gpTefElgin"};

// Choices for CBECFMODELO. The first item, "Procurar", is not a model but takes index 0 and is the
// default, so the models start one place later: ecfNaoFiscal is 1 and ecfECFVirtual is 17. Code
// that turns the number into a model has to allow for that first place. CBECFPORTA also begins
// with "Procurar", but that key is a ComboTexto, so there the word itself is the value.
const std::vector<std::string> kModelosECF = {
    "Procurar", "ecfNaoFiscal", "ecfBematech", "ecfSweda", "ecfDaruma", "ecfSchalter", "ecfMecaf", "ecfYanco",
    "ecfDataRegis", "ecfUrano", "ecfICash", "ecfQuattro", "ecfFiscNET", "ecfEpson", "ecfNCR", "ecfSwedaSTX",
    "ecfEscECF", "ecfECFVirtual"};

// Print modes used by seven of the CXMODOIMP keys, numbered 0, 1 and 2. CXMODOIMPTERMICA is the
// exception: Itens gives it its own list with just the first two modes, in the same places, so 0
// and 1 mean the same for it and 2 does not exist. Keep the first two entries here in step with
// that list if either changes.
const std::vector<std::string> kModosImpressao = {"Modo gráfico", "ESC/POS (Serial)", "Monitor de Produção"};
// Two keys use this list in different ways. CBECFPARITY is a ComboIndice, so "Even" counts as 2
// and the order matters; CBPARIDADEIDCHAMADA is a ComboTexto, so the word "Even" itself is the
// value and the spelling matters. Neither order nor spelling can change without affecting one of
// them. The scale's CBBALANCAPARITY has a list of its own in lower case, in the same order.
const std::vector<std::string> kParidade = {"None", "Odd", "Even", "Mark", "Space"};
// Used by CBECFHANDSHAKING and CBBALANCAHANDSHAKING, both by position with "0" as default, so
// "Nenhum" has to stay first. CBFLOWCONTROLIDCHAMADA does not use it: that key keeps text and has
// its own words.
const std::vector<std::string> kHandShake = {"Nenhum", "XON/XOFF", "RTS/CTS", "DTR/DSR"};

// Maps a key to the items its control offers. The map is built on the first call and kept for the
// rest of the run, with copies of the shared vectors above. The first call must therefore come
// after those vectors have been constructed; a call from another file's static initialiser could
// come sooner and copy them empty, and the map would stay that way.
const std::unordered_map<std::string_view, std::vector<std::string>>& Itens() {
    // The map's keys are views of string literals, which live as long as the program. For a
    // ComboIndice or Opcoes key the order of the items is data; for a ComboTexto key the spelling
    // is. Stop bits show the difference: CBECFSTOPBITS may write "1,5" because only the position 1
    // counts, while CBSTOPIDCHAMADA holds "1.5" itself. Three keys here are of type Marca:
    // TAXAADICIONAL, TAXAADICIONALCOMANDA and SUPORTEESCPOS. They offer two words, yet
    // ColunaDoTipo puts their value in LOGICO, so it is neither a position nor a text.
    static const std::unordered_map<std::string_view, std::vector<std::string>> itens = {
        {"RGTIPOSISSAT", {"SAT", "MFE"}},
        {"RGSATREDETIPOINTER", {"ETHE", "WIFI"}},
        {"RGSATREDETIPOLAN", {"DHCP", "PPPoE", "IPFIX"}},
        {"CBSATREDESEG", {"NONE", "WEP", "WPA-PERSONAL", "WPA-ENTERPRISE"}},
        {"CBBSATREDEPROXY", {"0= Não usa proxy", "1= Proxy com configuração", "2= Proxy transparente"}},
        {"CBINDRATISSQN", {"Sim", "Não"}},
        {"CBINDEXIGISSQN", {"Sim", "Não"}},
        {"CBNFCETIPOEMISSAOSSLLIB", {"libNone", "libOpenSSL", "libCapicom", "libCapicomDelphiSoap", "libWinCrypt", "libCustom"}},
        {"CBNFCECRYPTLIB", {"cryNone", "cryOpenSSL", "cryCapicom", "cryWinCrypt"}},
        {"CBNFCEHTTPLIB", {"httpNone", "httpWinINet", "httpWinHttp", "httpOpenSSL", "httpIndy"}},
        {"CBNFCEXMLSIGNLIB", {"xsNone", "xsXmlSec", "xsMsXml", "xsMsXmlCapicom", "xsLibXml2"}},
        {"CBSSLTYPE", {"LT_all", "LT_SSLv2", "LT_SSLv3", "LT_TLSv1", "LT_TLSv1_1", "LT_TLSv1_2", "LT_TLSv1_3", "LT_SSHv2"}},
        {"CBNFCEMODELODF", {"moNFe", "moNFCe"}},
        {"CBNFCEVERSAODF", {"ve200", "ve300", "ve310", "ve400"}},
        {"CBNFETIPODANFE", {"tiSemGeracao", "tiRetrato", "tiPaisagem", "tiSimplificado", "tiNFCe", "tiMsgEletronica"}},
        {"CBNFCETIPODANFE", {"Gráfico Bobina", "Gráfico A4", "ESC/POS (Serial)"}},
        {"CBNFCEUF", {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
                      "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"}},
        {"RGNFCETIPOAMB", {"Produção", "Homologação"}},
        {"CBECFMODELO", kModelosECF},
        {"CBECFPORTA", {"Procurar", "/dev/ttyS0", "/dev/ttyS1", "/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyACM0"}},
        {"CBECFBAUD", {"110", "300", "600", "1200", "2400", "4800", "9600", "14400", "19200", "38400", "56000", "57600",
                       "115200"}},
        {"CBECFDATABITS", Numeros(5, 8)},
        {"CBECFPARITY", kParidade},
        {"CBECFSTOPBITS", {"1", "1,5", "2"}},
        {"CBECFHANDSHAKING", kHandShake},
        {"CBBAUDIDCHAMADA", {"9600"}},
        {"CBDATABIDCHAMADA", Numeros(5, 8)},
        {"CBSTOPIDCHAMADA", {"1", "1.5", "2"}},
        {"CBPARIDADEIDCHAMADA", kParidade},
        {"CBFLOWCONTROLIDCHAMADA", {"None", "Hardware", "Software", "Custom"}},
        {"CXMODOIMPTERMICA", {"Modo gráfico", "ESC/POS (Serial)"}},
        {"CXMODOIMPBALCAO", kModosImpressao},
        {"CXMODOIMPCOZINHA", kModosImpressao},
        {"CXMODOIMPBAR", kModosImpressao},
        {"CXMODOIMPSALAO", kModosImpressao},
        {"CXMODOIMPAMBIENTE", kModosImpressao},
        {"CXMODOIMPCAIXA", kModosImpressao},
        {"CXMODOIMPDELIVERY", kModosImpressao},
        {"CBMODELOIMPGAVETA", kModelosImpressora},
        {"MODELONAOFISCAL", kModelosImpressora},
        {"CBBALANCAMODELO", kModelosBalanca},
        {"CBBALANCAPORTASERIAL", {"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8"}},
        {"CBBALANCABAUD", {"110", "300", "600", "1200", "2400", "4800", "9600", "14400", "19200", "38400", "56000",
                           "57600"}},
        {"CBBALANCADATABITS", Numeros(5, 8)},
        {"CBBALANCAPARITY", {"none", "odd", "even", "mark", "space"}},
        {"CBBALANCASTOPBITS", {"s1", "s1,5", "s2", ""}},
        {"CBBALANCAHANDSHAKING", kHandShake},
        {"CBXGP", kGerenciadoresTEF},
        {"TAXAADICIONAL", {"Sim", "Não"}},
        {"TAXAADICIONALCOMANDA", {"Sim", "Não"}},
        {"SUPORTEESCPOS", {"Com Suporte", "Sem Suporte"}},
    };
    // Returned by reference, so ItensChave copies the one list it needs and not the whole map.
    return itens;
}

}  // namespace

// Gives the title of a page by using the enum's number as an index. There is no range check, so p
// must be one of the real pages; QuantidadePaginas itself, cast to Pagina, would already read past
// the end. The pointer refers to static text and must not be freed.
const char* TituloPagina(Pagina p) {
    // The titles must follow the order of the Pagina enumerators, since nothing but position links
    // them. Giving the array its size catches one kind of slip: a title too many does not compile.
    // A page added without a title does compile and leaves a null pointer in the last place.
    // Seventeen titles are listed, and "Empresa" and "Casa Noturna" are two for which kChaves has
    // no row.
    static const char* const titulos[QuantidadePaginas] = {
        "Geral", "Empresa", "SAT / MFE", "NFE / NFCe", "ECF", "Mesa", "Delivery", "PDV", "Balcão",
        "Comanda", "Impressão", "Gaveta", "Balança", "Casa Noturna", "TEF", "Financeiro", "Backup"};
    // Number 5 gives "Mesa" and 9 gives "Comanda": the two are not neighbours here, although many
    // of their rows alternate in kChaves.
    return titulos[int(p)];
}

// Hands out the table itself, by reference and in row order. Rows of one page are not always
// together, since many Mesa and Comanda rows alternate, so a caller that fills a page has to test
// the page of each row instead of taking a block. Code that needs the rows in order must come
// here, because the index inside ProcuraChave is a hash map and keeps none.
const std::vector<ChaveConfiguracao>& ChavesConfiguracao() { return kChaves; }

// Finds a row by its exact key, or returns null when the key is not in the table, so the result
// has to be tested before use. Case counts: "CKSAT" is found, "ckSat" is not, and nothing here
// converts it. The pointer leads into kChaves, belongs to the table and remains valid for the
// whole run, because that vector is constant and does not reallocate.
const ChaveConfiguracao* ProcuraChave(std::string_view chave) {
    // Built once, by the lambda, on the first call; later calls just search. This has to happen
    // after kChaves is constructed, because an index made from an empty table would not be filled
    // again. The lambda lets the index be const although it takes a loop to fill it.
    static const std::unordered_map<std::string_view, const ChaveConfiguracao*> indice = [] {
        std::unordered_map<std::string_view, const ChaveConfiguracao*> m;
        // The loop variable must be a reference: the address of a copy would dangle after each
        // turn. emplace does not replace an entry, so if a key were listed twice the first row
        // would be found here, while ChavesConfiguracao would still give both.
        for (const auto& c : kChaves) m.emplace(c.chave, &c);
        return m;
    }();
    auto it = indice.find(chave);
    return it == indice.end() ? nullptr : it->second;
}

// Names the value column for a control type. Options that are both combos can part here: CBNFCEUF
// is a ComboTexto and goes to TEXTO with a value such as "SP", while CBNFCEVERSAODF is a
// ComboIndice and goes to NUMERO with 3 for "ve400". Changing a row's type in kChaves can
// therefore move the key to another column, away from a value saved under the old one.
const char* ColunaDoTipo(TipoControle tipo) {
    switch (tipo) {
        case T::Marca: return "LOGICO";
        // The two share a column because an item of a ComboTexto is kept as its own words, just
        // like typed text. This is also what lets an editable combo hold a value that is in no
        // list.
        case T::Texto:
        case T::ComboTexto: return "TEXTO";
        // Takes what is left: Opcoes and ComboIndice, which are positions, and Inteiro and Real,
        // which are amounts. EDTXMESA, a Real, and SEQTDEVIASPRODUCAO, an Inteiro, both end up in
        // NUMERO. A control type added later would land here too, so one that holds text needs its
        // own case above.
        default: return "NUMERO";
    }
}

// Returns the fixed items of a key as a new vector, so the caller may add to it or sort it without
// touching the shared map. For CBNFCEXMLSIGNLIB that is five items, and the default "4" from
// kChaves picks the last, "xsLibXml2".
std::vector<std::string> ItensChave(std::string_view chave) {
    auto it = Itens().find(chave);
    // A key without an entry is a normal case, not a failure: the CAMIMP printer keys are combos
    // without a fixed list, and so are CBPORTAIMPGAVETA and TEF_TIPO. A misspelt key gives the
    // same empty vector, so the result cannot tell the two apart; ProcuraChave can.
    return it == Itens().end() ? std::vector<std::string>{} : it->second;
}

// Tells whether a combo may take text outside its list. The rule works by exception: the names
// listed below are closed and every other name gives true. That includes ComboIndice keys such as
// CBNFCEHTTPLIB, plain fields and unknown names, so the answer means something just for keys of
// type ComboTexto, and the caller has to know the type first.
bool ComboEditavel(std::string_view chave) {
    // All ten are ComboTexto keys with a list in Itens. Similar keys need not agree: CBBALANCABAUD
    // is closed but CBECFBAUD is not, and CBECFPORTA stays open, so a device path beyond its six
    // items can be entered. A key added here needs items in Itens as well, otherwise there would
    // be nothing to choose and no way to type a value.
    static const std::vector<std::string_view> fechados = {
        "CBNFCEUF", "CBINDRATISSQN", "CBINDEXIGISSQN", "CBBAUDIDCHAMADA", "CBDATABIDCHAMADA", "CBSTOPIDCHAMADA",
        "CBPARIDADEIDCHAMADA", "CBFLOWCONTROLIDCHAMADA", "CBBALANCABAUD", "CBBALANCADATABITS"};
    // string_view compares the characters and not the addresses, so a key that arrives from a
    // std::string matches too, provided the case is the same.
    for (auto f : fechados)
        if (f == chave) return false;
    return true;
}

// Lists, in a fixed order, keys that kChaves marks with a true closing flag, leaving out one of
// two printer groups. With escpos true the result has 31 names: 20 common ones, 5 for ESC/POS and
// 6 at the end. With false it has 32, as the other group has 6. ATIVASATCARTAO carries the flag
// too but is not returned, so the flag cannot be used to rebuild this list. The vector is built
// anew on each call and is the caller's own.
std::vector<std::string> ChavesExplicitasEmOrdem(bool escpos) {
    // These twenty come first whatever the mode. SUPORTEESCPOS is among them, so it is listed in
    // both cases and stands ahead of the group that depends on the mode. The nine printer names of
    // PapeisImpressora are here as well, but their mode keys are not. The order differs from that
    // of kChaves, so a loop over the table would not give the same sequence.
    std::vector<std::string> v = {"CAMIMPARGOX",    "CAMIMPBALCAO",        "CAMIMPCOZINHA",     "CAMIMPSALAO",
                                  "CAMIMPAMBIENTE", "CAMIMPBAR",           "CAMIMPCAIXA",       "CAMIMPDELIVERY",
                                  "CAMIMPNFCE",     "TAXAADICIONAL",       "TAXAADICIONALCOMANDA", "CBMODELOIMPGAVETA",
                                  "EDTXCOMANDA",    "EDTXMESA",            "CBBALANCAPARITY",   "CBBALANCASTOPBITS",
                                  "CBBALANCAMODELO", "CBBALANCAHANDSHAKING", "SUPORTEESCPOS",   "IMPRIMIRITENSCOMANDA"};
    // Just the group for the given mode goes in, and the layout keys of the other one are missing
    // from the result, so code that walks the list does not meet them. Columns and line spacing
    // belong to ESC/POS; width, margins and preview to the other mode. The tail that follows is
    // the same for both but sits one place further on when escpos is false: TEF_REQ is at index 25
    // with true and at 26 with false.
    if (escpos)
        v.insert(v.end(), {"MODELONAOFISCAL", "LINHASENTREEXTRATOS", "COLUNAS", "ESPACOENTRELINHAS", "LARGURACODIGOBARRA"});
    else
        v.insert(v.end(), {"EXIBIRPREVIEWEXTRATO", "LARGURA", "MARGEMTOPO", "MARGEMRODAPE", "MARGEMESQUERDA",
                           "MARGEMDIREITA"});
    // Added last so that these six close the list in both modes. TEF_TIPO comes after the other
    // three TEF keys here, while kChaves has it before them.
    v.insert(v.end(), {"TEF_REQ", "TEF_REP", "TEF_VIAS", "TEF_TIPO", "CKCAIXA_GARCOM", "CKFECHAMENTOCAIXAEMAIL"});
    return v;
}

// Ties a printer role to two keys: the one that names its printer and the one that picks its print
// mode. Both are plain text here, so each must match a row of kChaves exactly; ProcuraChave gives
// null for a wrong one. Across the nine roles the printer key is a ComboTexto and the mode key an
// Opcoes or ComboIndice, which means ColunaDoTipo answers TEXTO for the first and NUMERO for the
// second. The list is built on the first call, then shared by reference.
const std::vector<PapelImpressora>& PapeisImpressora() {
    // NFCE differs from the other roles. Its mode comes from CBNFCETIPODANFE, whose items are
    // "Gráfico Bobina", "Gráfico A4" and "ESC/POS (Serial)", so ESC/POS is 2 there. For the
    // CXMODOIMP keys ESC/POS is 1, and 2, where it exists, is "Monitor de Produção". Code that
    // compares the mode number must first look at which role it has. TERMICA is the other odd one:
    // its printer key is CAMIMPARGOX, so the key cannot be made by joining a prefix to the role's
    // code.
    static const std::vector<PapelImpressora> papeis = {
        {"TERMICA", "Térmica", "CAMIMPARGOX", "CXMODOIMPTERMICA"},
        {"BALCAO", "Balcão", "CAMIMPBALCAO", "CXMODOIMPBALCAO"},
        {"COZINHA", "Cozinha", "CAMIMPCOZINHA", "CXMODOIMPCOZINHA"},
        {"BAR", "Bar", "CAMIMPBAR", "CXMODOIMPBAR"},
        {"SALAO", "Salão", "CAMIMPSALAO", "CXMODOIMPSALAO"},
        {"AMBIENTE", "Ambiente", "CAMIMPAMBIENTE", "CXMODOIMPAMBIENTE"},
        {"CAIXA", "Caixa", "CAMIMPCAIXA", "CXMODOIMPCAIXA"},
        {"DELIVERY", "Delivery", "CAMIMPDELIVERY", "CXMODOIMPDELIVERY"},
        {"NFCE", "NFCe", "CAMIMPNFCE", "CBNFCETIPODANFE"},
    };
    return papeis;
}

}  // namespace vantre
