// Fills of the integer vectors from a vector literal: a real vector over the
// same range is filled from the text (with the real vector's checks and
// messages), then converted to integers by the real-to-integer conversion.
#pragma once

class ivector;
class lvector;

void fill_from_literal(ivector& v, const char* s);
void fill_from_literal(lvector& v, const char* s);
