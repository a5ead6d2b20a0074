// Functions with constant results: marks that tell which build of the
// library a program linked, and legacy entry points kept so that old model
// code still links. None has any effect.
#pragma once

// 1.
int aabbbcd();
// The code of the character 'o' (111): the optimised-library mark.
int which_library();
// Nothing; present so that code naming it links.
void optimized_library();
void fooledit();
void fooledit2();

// Segmented-memory conversions of old platforms; on a flat address space
// each hands back what it is given.
void* _farptr_fromlong(unsigned long value);
unsigned long _farptr_tolong(void* p);
void* _farptr_norm(void* p);
