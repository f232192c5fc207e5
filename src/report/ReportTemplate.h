#pragma once
// The report template file of the program: XML of our own, kept in the user-designed reports'
// table and in exported ".fr3" files. A template holds layout and data definitions only: no
// scripts, and never connection values (host, user, password ...): a template that names any is
// refused. Its datasets are SQL text with named parameters, run by the program on its own
// connection.
//
//   <vantre-report version="1" name="Clientes" title="..." author="..." keywords="..." subject="...">
//     <page width="816" height="1056" left="38" top="38" right="38" bottom="38"/>   units of 1/96 in;
//                                                                 height 0 = roll
//     <font name="Arial" size="8" bold="0" italic="0" underline="0" color="#000000"/>  default font
//     <parameter name="pInicio" caption="Data inicial" type="date" ask="1" value=""/>
//     <variable name="sTituloRep" value="Clientes"/>
//     <dataset name="qryEmpresa" params="pInicio pFim"><sql>select * from empresas</sql></dataset>
//     <band kind="page-header|title|column-header|group-header|detail|sub-detail|group-footer|
//                 summary|page-footer" name="" top="0" height="20" autosize="1" align-bottom="0"
//           page-break="0" group-field="" columns="1" column-spacing="0" fill="none" frame="0"
//           dataset="">                                   (dataset: the detail records of the report)
//       <text name="" left="0" top="0" width="100" height="14" align="none|top|bottom|left|right|client"
//             halign="left|center|right|justify" valign="top|middle|bottom" wrap="0" autogrow="0"
//             shrink="0" min-size="5" angle="0" frame="0" fill="none" field=""
//             font-name="Arial" font-size="8" bold="0" italic="0" underline="0" color="#000000"
//             visible="1">Total: [total]</text>
//       <line ... vertical="0" pen="1" color="#000000"/>
//       <shape ... pen="1" color="#000000" radius="0" fill="#C0C0C0"/>
//       <image ... file="logo.png" mode="proportional|stretch|center" centered="1" opacity="1">
//              Base64 bytes (optional)</image>
//       <barcode ... type="code128c|code128|qr" data="..."/>
//       <panel ... frame="0" autosize="0"> objects </panel>
//       <subreport dataset="itens"> bands </subreport>
//     </band>
//   </vantre-report>
//
// Colours are "#RRGGBB" or "none"; Booleans "1"/"0".

#include <memory>
#include <string>

#include "report/ReportModel.h"

namespace vantre {

VANTRE_EXCEPTION(EReportTemplateError, EReportError);

// EReportTemplateError with a message for the operator when the text is not one of our templates,
// is damaged, holds a script or names connection values.
std::unique_ptr<TReport> LoadReportTemplate(const std::string& xml);
std::string SaveReportTemplate(const TReport& report);

}  // namespace vantre
