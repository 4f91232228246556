#pragma once
// The project's clearing and cost-plan commands (tool keys clearquants, clearquants2, clearrates,
// ClearCostPlan, costplanenable, calculatecostplan). Each clearing command asks first; Yes runs its
// statements on the current bill's connection as one change (a failing statement undoes those before it and
// goes to the command handler), then shows the bill again.

// clearquants: every dimension row deleted, every Quantity and Actual Quantity emptied.
void ClearQuantsCommand();
// clearquants2: every dimension row deleted; the quantities stay.
void ClearQuants2Command();
// clearrates: every rate build-up line deleted, every rate emptied and NetRateVal 0 on every item.
void ClearRatesCommand();
// ClearCostPlan: rates and quantities emptied on the items whose Units is the empty text (not Null).
void ClearCostPlanCommand();
// costplanenable: switches CostPlanOn, stores it as the project's option "costplan" and shows the mode.
void CostPlanEnableCommand();
// calculatecostplan: the cost-plan calculation of the current bill.
void CalculateCostPlanCommand();

// Lets the cost-plan services show the mode on the main window's tools (the caption of costplanenable on
// band pfrmTools, calculatecostplan on band barProject). Installed once; later calls do nothing.
void InstallMainCostPlanTools();
