// The built-in metrics of each subject, added to its registry when the registries are built.
#pragma once

namespace tarvex {

struct MetricSubject;

void registerProjectMetrics(MetricSubject &subject);
void registerTranslationUnitMetrics(MetricSubject &subject);
void registerFileMetrics(MetricSubject &subject);
void registerFunctionMetrics(MetricSubject &subject);
void registerClassMetrics(MetricSubject &subject);

} // namespace tarvex
