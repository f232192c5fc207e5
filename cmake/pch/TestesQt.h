#pragma once
// The precompiled header of the test programs with screens: the one without screens and the
// screens' one.

#include "Testes.h"
#include "Telas.h"
