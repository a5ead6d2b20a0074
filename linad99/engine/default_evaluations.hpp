// The general derivative routines of scalar entries. Each reads its entry at
// the gradient stack's ptr: a = the adjoint in the result's slot, x and y the
// operand slots, m1 and m2 the partial derivatives. "Clearing" sets the
// result's slot to 0 after a is read, so an adjoint is consumed exactly once.
#pragma once

void default_evaluation();     // clear; x += a*m1; y += a*m2 unless m2 == 0
void default_evaluation0();    // clear
void default_evaluation1();    // clear; x += a
void default_evaluation1m();   // clear; x -= a
void default_evaluation2();    // clear; x += a*m1
void default_evaluation3();    // clear; x += a*m1; y += a*m2
void default_evaluation4();    // clear; x += a; y += a
void default_evaluation4m();   // clear; x += a; y -= a
void default_evaluation3ind(); // two-entry record of three operands
void default_evaluation4ind(); // two-entry record of four operands
void df_eq_pvdoub();           // clear (an assigned constant has no operands)
void df_plus_eq_pvpv();        // x += a; the result keeps its adjoint
void df_minus_eq_pvpv();       // x -= a; the result keeps its adjoint

// Tracing aid: prints how far ptr stands above the start of the window.
void grad_chk();
