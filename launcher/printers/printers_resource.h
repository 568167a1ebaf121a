// Resource ids of the printers' dialogs (templates in printers.rc).
#pragma once

#define IDD_PORTSELECT 12345
#define IDD_PORTSELECT_RTL 110

#define IDC_PORTSELECT_LIST 1001
#define IDC_PORTSELECT_LABEL 1002
#define IDC_PORTSELECT_BACK 1003
#define IDC_PORTSELECT_NEXT 1004
#define IDC_PORTSELECT_LINE 1006
