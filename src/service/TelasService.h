#pragma once
// The screens of the service folder, registered once at start.

namespace vantre {

void RegistraTelasService();

}  // namespace vantre
