// Replaces two keywords by macros, so a later "class X" reads as "klass X".
#define inline __inline
#define class klass
