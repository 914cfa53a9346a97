// The service's route groups; each adds its routes to the router.
#pragma once

#include "http/router.h"
#include "routes/route_context.h"

namespace OnlineService {

void AddTreeRoutes(Router& router, RouteContext& context);
void AddAuthRoutes(Router& router, RouteContext& context);
void AddTransferRoutes(Router& router, RouteContext& context);
void AddConfigRoutes(Router& router, RouteContext& context);
void AddPushRoutes(Router& router, RouteContext& context);
void AddAdminRoutes(Router& router, RouteContext& context);
void AddEventRoutes(Router& router, RouteContext& context);
void AddBoardRoutes(Router& router, RouteContext& context);
void AddAdRoutes(Router& router, RouteContext& context);
void AddStoreRoutes(Router& router, RouteContext& context);

// Every group, the busiest first.
void AddAllRoutes(Router& router, RouteContext& context);

} // namespace OnlineService
