// Parameter values as the user writes them on the command line, turned into block bytes of the
// declared type.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/request_error.h"
#include "base/text_values.h"
#include "declaration.h"

// Reads `text` as a value of the field's type and writes it, sizeOf(type) bytes, to
// `destination`:
//   boolean  true/false, on/off, yes/no, 1/0
//   integer  a whole number
//   scalar   a number (also nan, inf, -0)
//   vector   X,Y,Z
//   color    R,G,B or R,G,B,A (A defaults to 1)
// Throws RequestError naming the field when the text is not such a value.
void writeParameterValue(const DeclaredField& field, std::string_view text, void* destination);

// Writes one number as a value of `type`: a boolean is 1 unless the number is 0, an integer the
// nearest whole number, a vector all three components, a colour r, g and b with alpha 1.
void writeNumberAs(FieldType type, double value, void* destination);

// The text form of a value of `type` in block bytes: booleans and integers as whole numbers,
// scalars, vectors and colours as the shortest numbers that read back to the same floats,
// separated by commas.
std::string parameterValueText(FieldType type, const void* source);
