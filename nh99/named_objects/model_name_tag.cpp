// Setting and labelling the name of a named object.
#include "named_objects/model_name_tag.hpp"

void model_name_tag::allocate(const char* s) { name.realloc(s); }

label_class model_name_tag::label() const { return label_class(static_cast<const char*>(name)); }
