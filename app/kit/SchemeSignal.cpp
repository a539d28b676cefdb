/*
 * Makes the process-wide notifier on first use and never deletes it.
 */
#include "app/kit/SchemeSignal.h"

namespace lumetry {

SchemeSignal& SchemeSignal::shared()
{
    static SchemeSignal* signal = new SchemeSignal;
    return *signal;
}

}  // namespace lumetry

#include "moc_SchemeSignal.cpp"
