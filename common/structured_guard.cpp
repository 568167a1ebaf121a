// The guard is a frame of the thread's structured exception chain (the list that the thread block
// heads at fs:[0]), registered on this function's stack. The system offers an exception to the
// frames from the newest down, so handlers that the guarded code registered itself come first;
// an exception that none of them takes reaches the guard, which unwinds those frames (their
// handlers see the unwind), takes itself off the chain and resumes here with the stack and frame
// pointers of RunGuarded, as a compiler's own exception blocks do on this processor.
#include "structured_guard.h"

#if !defined(__i386__)
#error "the structured exception chain at fs:[0] is the 32-bit x86 one"
#endif

namespace guard {
namespace {

struct Registration {
    Registration* next;
    void* handler;
};

// The registration comes first: the system hands its address to the handler.
struct GuardFrame {
    Registration registration;
    void* resume[5];  // for __builtin_setjmp
    Fault fault;
    unsigned short fpuControl;
    DWORD sseControl;
};

Registration* ChainHead()
{
    Registration* head;
    __asm__ __volatile__("movl %%fs:0, %0" : "=r"(head) : : "memory");
    return head;
}

void SetChainHead(Registration* head)
{
    __asm__ __volatile__("movl %0, %%fs:0" : : "r"(head) : "memory");
}

bool HasSse()
{
    static const bool present = IsProcessorFeaturePresent(PF_XMMI_INSTRUCTIONS_AVAILABLE) != FALSE;
    return present;
}

void SaveFloatingPoint(GuardFrame& frame)
{
    __asm__ __volatile__("fnstcw %0" : "=m"(frame.fpuControl));
    if (HasSse())
        __asm__ __volatile__("stmxcsr %0" : "=m"(frame.sseControl));
}

// Code that faulted may have left values on the x87 stack, pending exceptions or other modes.
void RestoreFloatingPoint(const GuardFrame& frame)
{
    __asm__ __volatile__("fninit\n\tfldcw %0" : : "m"(frame.fpuControl));
    if (HasSse())
        __asm__ __volatile__("ldmxcsr %0" : : "m"(frame.sseControl));
}

extern "C" EXCEPTION_DISPOSITION __cdecl OnGuardedException(EXCEPTION_RECORD* record, void* establisher, CONTEXT*,
                                                             void*)
{
    if (record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND))
        return ExceptionContinueSearch;
    auto* frame = static_cast<GuardFrame*>(establisher);
    frame->fault.happened = true;
    frame->fault.code = record->ExceptionCode;
    frame->fault.address = record->ExceptionAddress;
    // Calls the newer frames' handlers for the unwind and unlinks them (the dispatcher's own
    // frame included); returns here with this frame at the head of the chain.
    RtlUnwind(&frame->registration, nullptr, record, nullptr);
    __builtin_longjmp(frame->resume, 1);
}

}  // namespace

__attribute__((noinline)) Fault RunGuarded(void (*body)(void*), void* context)
{
    GuardFrame frame{};
    frame.registration.handler = reinterpret_cast<void*>(&OnGuardedException);
    frame.registration.next = ChainHead();
    SaveFloatingPoint(frame);
    if (__builtin_setjmp(frame.resume) == 0) {
        SetChainHead(&frame.registration);
        body(context);
        SetChainHead(frame.registration.next);
        return frame.fault;
    }
    // Resumed by the handler: every register but the stack and frame pointers is lost, and the
    // frame is read back from memory.
    GuardFrame* volatile resumed = &frame;
    SetChainHead(resumed->registration.next);
    RestoreFloatingPoint(*resumed);
    return resumed->fault;
}

}  // namespace guard
