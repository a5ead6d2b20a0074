// The table of block pools: one pool per distinct nvar, found again by its
// nvar, so that a calculation with another number of independent variables
// (a local or separable calculation) switches pools and comes back to the
// blocks of the outer one. The statics and the stack live in df1b2variable.
#pragma once

class adpool;

// Enters p in the pool table (once: a registered pool is left alone), with
// its nvar, and counts it.
void register_adpool(adpool* p);

// The first registered pool whose nvar is n, or null.
adpool* find_registered_adpool(int n);

// Makes a pool for nvar n current and sets nvar and the block size: the
// current pool when it serves n, else a registered one that does, else a new
// pool, registered. A current pool serving another nvar is registered before
// it is set aside, so that the calculation can find it again. New pools stay
// with the table until the caller that rebuilds the calculation deletes them.
void select_adpool(int n);
