// MinGW's wsdtypes.h has no include guard and wsdapi.h reaches it several times: this shadow,
// found first on the include path, lets it in once.
#ifndef VELPORT_WSDTYPES_INCLUDED
#define VELPORT_WSDTYPES_INCLUDED
#include_next <wsdtypes.h>
#endif
