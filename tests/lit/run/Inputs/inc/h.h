/* Supplies the 7 that inc_user.c asserts after including h.h. */
#define FROM_INC 7
