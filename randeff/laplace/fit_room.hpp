// Room in the engine for a random-effects fit. The engine is made before the
// model declares its parameters, so its room cannot follow from them; it is
// widened here instead, where the counts become known: the random effects
// when they are declared, the fixed and random effects when the calculator
// is built, and the independent variables of an estimate when it packs them.
// A limit the user set (-ams, -mno) is kept: the run then stops with the
// engine's message, which names the value the run needs.
#pragma once

// Room for n more variables in the array memory block.
void make_room_for_variables(int n);

// Room for n independent variables, in the independent-variable list and,
// for the variables they become and what is computed from them, in the
// array memory block.
void make_room_for_independent_variables(int n);
