#pragma once

#include "app/PortChoice.h"
#include "port/PpdevIOSpace.h"

#include <QString>
#include <QStringList>

/// The reason and the remedy, in the programs' language (Language): the same text goes to the
/// report's box and to standard error. Empty for PortProblem::None.
QString advise(const PortProblem& problem);

/// The problem a choice of port leaves, or None when a port was chosen.
PortProblem problemOf(const PortChoice& choice, const PortSurvey& survey);

/// The problem behind a refused ppdev access to @p device; @p loginLacksLp as
/// loginLacksLp() says it.
PortProblem problemOf(const PpdevIOSpace::Failure& failure, const QString& device,
                      bool loginLacksLp);

/// Whether the user is listed as a member of group lp but this login does not have the group
/// yet (it was added after the login).
bool loginLacksLp();

/// The problem behind a refused --direct grant (@p error from ioperm); @p lockdown is the
/// kernel's lockdown mode, "" for none.
PortProblem directProblem(int error, const QString& lockdown);
