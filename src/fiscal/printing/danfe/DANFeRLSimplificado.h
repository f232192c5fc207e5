#pragma once
// TfrlDANFeRLSimplificado: the simplified DANFE on a 90 mm roll of unlimited height, or the
// label (Etiqueta) with the header blocks and the note's total only.

#include <memory>
#include <string>

#include "fiscal/printing/danfe/DANFeDesenho.h"
#include "fiscal/printing/danfe/DANFeRL.h"
#include "report/RecordSource.h"

namespace vantre {

class TfrlDANFeRLSimplificado : public TfrlDANFeRL {
public:
    TfrlDANFeRLSimplificado();

    int FNumItem = 0;
    TDANFeDesenho Desenho;
    // Stores the text as the component's Protocolo.
    void ProtocoloNFE(const std::string& sProtocolo);

protected:
    void RLNFeBeforePrint() override;

private:
    std::unique_ptr<TCallbackRecordSource> subItens_;
};

}  // namespace vantre
