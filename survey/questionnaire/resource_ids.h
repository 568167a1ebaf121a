// Resource and control ids of the questionnaire pages (shared by the program and its .rc file).
#pragma once

#define IDI_QUEST 107
#define IDB_QUEST_PAGE 134

// Page templates: answer and confirmation pages, each with a right-to-left twin.
#define IDD_ANSWER 129
#define IDD_CONFIRM 130
#define IDD_ANSWER_RTL 131
#define IDD_CONFIRM_RTL 132
#define IDD_ANSWER_TYPE3 3024
#define IDD_ANSWER_TYPE3_RTL 3025
#define IDD_CONFIRM_TYPE3 3026
#define IDD_CONFIRM_TYPE3_RTL 3027

// Buttons and page results.
#define IDC_SEND 1019
#define IDC_BACK 1020
#define IDC_NEXT 1021
#define IDC_NO_ANSWER 1022
#define PAGE_CLOSED_BY_MESSAGE 1027

#define IDC_PICTURE 1005
#define IDC_ANSWER_INTRO 1000
#define IDC_CONFIRM_INTRO 1014

// Answer page, types 1 and 2.
#define IDC_Q1_LABEL 1001
#define IDC_Q2_LABEL 1002
#define IDC_Q2_LABEL_TALL 1025
#define IDC_Q3_LABEL 1003
#define IDC_Q4_LABEL 1004
#define IDC_Q4_LABEL_TALL 1023
#define IDC_Q5_LABEL 1028
#define IDC_Q5_LABEL_TALL 1032
#define IDC_Q1_COMBO 1006
#define IDC_Q2_COMBO 1007
#define IDC_Q3_COMBO 1008
#define IDC_Q4_COMBO 1009
#define IDC_Q5_COMBO 1030

// Confirmation page, types 1 and 2.
#define IDC_C1_LABEL 1010
#define IDC_C2_LABEL 1011
#define IDC_C2_LABEL_TALL 1026
#define IDC_C3_LABEL 1012
#define IDC_C4_LABEL 1013
#define IDC_C4_LABEL_TALL 1024
#define IDC_C5_LABEL 1029
#define IDC_C5_LABEL_TALL 1033
#define IDC_C1_VALUE 1015
#define IDC_C2_VALUE 1016
#define IDC_C3_VALUE 1017
#define IDC_C4_VALUE 1018
#define IDC_C5_VALUE 1031

// Type 3: per question a label on the answer page (base), a label on the confirmation page
// (base + 1), a combo box (base + 2) and a value text (base + 3); bases 3000, 3004, ... 3020.
#define IDC_T3_BASE 3000
