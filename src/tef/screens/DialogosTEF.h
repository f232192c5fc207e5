#pragma once
// The operator's side of the TEF managers that ask their questions through events of their own:
// PayGo Web (menus, typed fields checked as they are typed, timed messages, the PIN-pad wait
// with its cancel button, the PIX QR code), CliSiTef and V&SPague (menus and typed fields) and
// D-TEF (its menu and the card type of a payment). Without these answers such a manager refuses
// to start ("Evento ... não atribuido" / "não programado").
//
// The modal questions go through the program's Dialogs (ExecuteModal), so scripted tests answer
// them; the messages, the PIN-pad wait and the QR code are windows of their own that stay while
// the manager works. Without a QApplication (a headless program) the questions are cancelled and
// the windows are not shown.

namespace vantre {

class TDAZaTEFD;

// Binds the dialogs to every such manager of the component and to the component's QR code event.
// Call it once, right after the component is created and before it is initialised; the dialogs'
// state lives as long as the component's handlers.
void VinculaDialogosTEF(TDAZaTEFD& tef);

}  // namespace vantre
