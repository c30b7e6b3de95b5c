#pragma once

#include "cli/RunLog.h"
#include "core/Clock.h"
#include "core/UpdateRecord.h"

#include <QStringList>

class InterfaceLibrary;

// The unit as identification found it, from the record.
UnitFacts FactsFromIdentification(const UpdateRecord& rec);

// Links to `address` anew and reads what the unit holds now: identification, user
// identification, MAC address and lock. The links are closed again. When the unit cannot be
// read the facts are not known and `errors` holds the error lines of the attempt.
UnitFacts ReadUnitFacts(InterfaceLibrary& lib, Clock& clock, const QString& address,
                        QStringList& errors);
