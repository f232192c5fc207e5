#pragma once
// The SQL the fiscal documents of a sale share to read its lines: the line with its product, unit
// and company, and the approximate tax rates of the product's NCM (the first IBPT row, else the
// company's default rates, else 0). The lines' filter and order are each document's.

namespace vantre {

// The three rates, as aliqmunicipal, aliqestadual and aliqfederal.
inline constexpr const char* kSqlAliquotasAproximadas =
    " coalesce(ib.aliqmunicipal, e.aliqmunicipalpadrao, 0) as aliqmunicipal,"
    " coalesce(ib.aliqestadual, e.aliqestadualpadrao, 0) as aliqestadual,"
    " coalesce(ib.aliqfednacional, e.aliqfednacionalpadrao, 0) as aliqfederal";

// vendaitem i, materiais m, unidades u, empresas e and the rates ib.
inline constexpr const char* kSqlDeItensVenda =
    " from vendaitem i"
    " join materiais m on m.mat_001 = i.mat_001 and m.emp_001 = i.emp_001"
    " left join unidades u on u.uni_001 = m.uni_001 and u.emp_001 = m.emp_001"
    " join empresas e on e.emp_001 = i.emp_001"
    " left join lateral (select b.aliqmunicipal, b.aliqestadual, b.aliqfednacional from ibpt b"
    "   where b.ncm = m.ncm order by b.ibpt_001 limit 1) ib on true";

}  // namespace vantre
