/*
 * Returns one shared, writable table of Windows calls, built on first use.
 */
#include "system_queries.h"

#include <wininet.h>

SystemQueries& Queries()
{
    static SystemQueries queries{InternetGetConnectedState, GetDriveTypeW};
    return queries;
}
