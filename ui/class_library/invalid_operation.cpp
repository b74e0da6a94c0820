/*
 * Converts the UTF-8 message to code page 932 for the exception.
 */
#include "class_library/invalid_operation.h"

#include "calc/runtime/cp932.h"

EInvalidOperation::EInvalidOperation()
    : calc::Exception(calc::Cp932FromUtf8(kFocusRefusedText)) {}
